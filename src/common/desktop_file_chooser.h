#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class QWindow;

// A file chooser the desktop itself offers over the session (the XDG portal's), which main
// passes in where there is a session bus. Each open() is answered once: chosen() (empty when the
// person cancelled), failed(), or unavailable() when the desktop turns out to have none, after
// which the application shows a dialog of its own.
class DesktopFileChooser : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // parent: the window the dialog belongs to; folders: choose folders rather than files.
    virtual void open(QWindow *parent, const QString &title, const QUrl &folder, bool folders) = 0;
    // False once the desktop was found to have no chooser.
    virtual bool mayBeAvailable() const = 0;

Q_SIGNALS:
    void chosen(const QList<QUrl> &urls);
    void failed(const QString &error);
    void unavailable();
};
