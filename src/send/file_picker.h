#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QWindow>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Where the Send screen gets files from. pick() asks for files, or for one folder; chosen()
// (empty when the person changed their mind) or failed() answers, once per request.
class FilePicker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("FilePicker is an interface; use DialogFilePicker")

public:
    using QObject::QObject;
    virtual void pick(bool folder) = 0;

Q_SIGNALS:
    void chosen(const QStringList &paths);
    void failed(const QString &error);
};

// The desktop's own file chooser over the session bus where it has one (the XDG portal);
// otherwise a dialog that lives in the page: pick() asks the page to open it and the page hands
// back what the dialog answered (files, or the folder chosen).
class DialogFilePicker : public FilePicker {
    Q_OBJECT
    QML_ELEMENT
    // The window a desktop's chooser belongs to, and its title.
    Q_PROPERTY(QWindow *window MEMBER _window NOTIFY windowChanged)
    Q_PROPERTY(QString title MEMBER _title NOTIFY titleChanged)
    // Where the dialog opens: the home folder, not wherever the application was started from.
    Q_PROPERTY(QUrl startFolder READ startFolder CONSTANT)
    // Whether the desktop offers a dialog of its own (macOS, Windows, the XDG portal, GTK, KDE);
    // elsewhere the page shows the application's own.
    Q_PROPERTY(bool platformDialog READ platformDialog CONSTANT)

public:
    using FilePicker::FilePicker;
    static QUrl startFolder();
    static bool platformDialog();
    void pick(bool folder) override;

    Q_INVOKABLE void accept(const QList<QUrl> &files);
    Q_INVOKABLE void dismiss() { Q_EMIT chosen({}); }

Q_SIGNALS:
    // folder: the dialog chooses a folder rather than files.
    void dialogRequested(bool folder);
    void windowChanged();
    void titleChanged();

private:
    void stopAsking();

    QPointer<QWindow> _window;
    QString _title;
    QList<QMetaObject::Connection> _asking;
};
