#pragma once

#include "transfer_event.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>

class TransferService;

// Shows how far the sends and receives have come on the taskbar or dock entry
// (com.canonical.Unity.LauncherEntry, read by KDE's task manager, Dash to Dock, Plank) and takes
// the bar away when they end.
class LauncherProgress : public QObject {
    Q_OBJECT

public:
    // appUri: application:// and the name of the program's desktop entry.
    LauncherProgress(TransferService &engine, QDBusConnection bus,
                     QString appUri = QStringLiteral("application://skimlane.desktop"),
                     QObject *parent = nullptr);
    ~LauncherProgress() override;

    // The whole of what runs, 0 to 1, and whether anything runs.
    double progress() const;
    bool isVisible() const { return !_batches.isEmpty(); }

private:
    void onEvent(const TransferEvent &event);
    void finish(const QString &key);
    void publish();

    QDBusConnection _bus;
    const QString _appUri;
    // Each batch that runs (one per receiver of a send, the one being received) and how far it
    // came.
    QHash<QString, double> _batches;
    // Between two files of a batch nothing is said; a batch whose next file never comes (the
    // run was cancelled in the pause, the sender gave up) ends when this runs out.
    QHash<QString, QTimer *> _gaps;
    double _shownProgress = -1.0;
    bool _shownVisible = false;
};
