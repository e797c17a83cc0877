#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Gives the window its size and place from the preferences (fitted to the screen it opens on,
// its frame inside the screen's free area) and keeps them there as they change, maximised and
// full-screen states included, which it gives back each time the window shows again.
class WindowPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit WindowPlacement(QObject *parent = nullptr);
    // Outside QML: settingsFile is the preferences store, empty for the application's own.
    explicit WindowPlacement(QString settingsFile, QObject *parent = nullptr);
    ~WindowPlacement() override;

    QQuickWindow *window() const { return _window; }
    void setWindow(QQuickWindow *window);

Q_SIGNALS:
    void windowChanged();

private:
    QString settingsFile() const;
    void restore();
    void onVisibleChanged(bool visible);
    void onStateChanged();
    void noteChange();
    // Once the window manager has framed the window: the frame, not only the window, inside
    // the free area.
    void fitFrame();
    QRect freeArea() const;
    void save();

    const QString _settingsFile;
    QPointer<QQuickWindow> _window;
    // The geometry to come back to: while maximised the window's own is the screen's.
    QRect _normalGeometry;
    // Maximised or full screen, given back when the window shows: showing a window (Qt Quick's
    // first show, the tray's Show) puts it in the normal state.
    Qt::WindowStates _keptStates;
    // Until the frame is known after the first show.
    bool _frameUnchecked = false;
    QTimer _frameTimer;
    // Resizing sends a stream of changes; the store is written once they settle.
    QTimer _saveTimer;
};
