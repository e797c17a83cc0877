#pragma once

#include "desktop_file_chooser.h"

#include <QDBusConnection>
#include <QVariantMap>

// The FileChooser of the XDG desktop portal (org.freedesktop.portal.Desktop), which GNOME, KDE,
// other desktops and sandboxes offer on the session bus: the desktop's own dialog, several files
// at once (or folders).
class PortalFileChooser : public DesktopFileChooser {
    Q_OBJECT

public:
    explicit PortalFileChooser(QDBusConnection bus, QObject *parent = nullptr);

    void open(QWindow *parent, const QString &title, const QUrl &folder, bool folders) override;
    bool mayBeAvailable() const override { return _available; }

private Q_SLOTS:
    void onResponse(uint code, const QVariantMap &results);

private:
    void follow(const QString &handle);
    void unfollow();
    void answered();

    QDBusConnection _bus;
    bool _available = true;
    // The request being answered, and the path its answer comes on.
    bool _open = false;
    QString _handle;
    int _requests = 0;
};
