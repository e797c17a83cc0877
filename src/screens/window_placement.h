#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickWindow>
#include <QRect>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

// Gives the window its size and place from the preferences (fitted to the screen it opens on)
// and keeps them there as they change, maximised state included.
class WindowPlacement : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)

public:
    explicit WindowPlacement(QObject *parent = nullptr);
    ~WindowPlacement() override;

    QQuickWindow *window() const { return _window; }
    void setWindow(QQuickWindow *window);

Q_SIGNALS:
    void windowChanged();

private:
    void restore();
    void noteChange();
    void save();

    QPointer<QQuickWindow> _window;
    // The geometry to come back to: while maximised the window's own is the screen's.
    QRect _normalGeometry;
    // Resizing sends a stream of changes; the store is written once they settle.
    QTimer _saveTimer;
};
