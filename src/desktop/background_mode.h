#pragma once

#include <QObject>
#include <QString>
#include <QWindow>
#include <QtQml/qqmlregistration.h>

class QJSEngine;
class QQmlEngine;

// Whether the program goes on receiving with its window closed, and whether the session starts
// it (hidden) at log-in. Starting at log-in only makes sense while it keeps receiving, so
// turning one on or off carries the other along.
class BackgroundMode : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(
        bool keepReceiving READ keepReceiving WRITE setKeepReceiving NOTIFY keepReceivingChanged)
    // Read from whether the session's autostart entry is there, so that removing it by hand
    // shows too.
    Q_PROPERTY(bool startAtLogin READ startAtLogin WRITE setStartAtLogin NOTIFY startAtLoginChanged)
    // Whether the desktop shows tray icons (StatusNotifierItems); asked once, as Qt does.
    Q_PROPERTY(bool trayAvailable READ trayAvailable CONSTANT)

public:
    // settingsFile: the preferences store, empty for the application's own. program: what the
    // autostart entry runs, by default this program. Not made without arguments, so that QML
    // takes the instance from create() rather than making its own.
    explicit BackgroundMode(QString settingsFile, QString program = {}, QObject *parent = nullptr);
    ~BackgroundMode() override;

    // Makes this the one qml's BackgroundMode singleton answers.
    void serve(QQmlEngine &qml);
    static BackgroundMode *create(QQmlEngine *qml, QJSEngine *);

    // $XDG_CONFIG_HOME/autostart/skimlane.desktop.
    static QString autostartFile();
    // The entry's text: runs program hidden.
    static QByteArray autostartEntry(const QString &program);

    bool keepReceiving() const { return _keepReceiving; }
    void setKeepReceiving(bool keep);
    bool startAtLogin() const;
    void setStartAtLogin(bool start);
    bool trayAvailable() const;

    // The tray's menu: the window comes back, or the program ends.
    Q_INVOKABLE void requestShow() { Q_EMIT showRequested(); }
    Q_INVOKABLE void requestQuit() { Q_EMIT quitRequested(); }
    // Shown, raised and given the focus, also from hidden or minimised.
    Q_INVOKABLE static void showWindow(QWindow *window);

Q_SIGNALS:
    void keepReceivingChanged();
    void startAtLoginChanged();
    // The autostart entry could not be written or removed; nothing changed.
    void startAtLoginFailed();
    void showRequested();
    void quitRequested();

private:
    bool writeAutostartEntry() const;

    const QString _settingsFile;
    const QString _program;
    bool _keepReceiving = false;
};
