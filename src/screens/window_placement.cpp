/*
 * Restores a window's saved geometry when it is attached and writes later changes back to the
 * preferences. Move, resize and state signals lead to noteChange(), which remembers the
 * unmaximised geometry and restarts a timer; save() runs when that timer ends, or from the
 * destructor if it is still running.
 */
#include "window_placement.h"

#include "app_context.h"
#include "preferences.h"
#include "window_geometry.h"

#include <QScreen>

namespace {

QString settingsFile()
{
    const AppContext *context = AppContext::current();
    return context ? context->settingsFile() : QString();
}

} // namespace

WindowPlacement::WindowPlacement(QObject *parent)
    : QObject(parent)
{
    _saveTimer.setSingleShot(true);
    _saveTimer.setInterval(400);
    connect(&_saveTimer, &QTimer::timeout, this, &WindowPlacement::save);
}

WindowPlacement::~WindowPlacement()
{
    if (_saveTimer.isActive())
        save();
}

void WindowPlacement::setWindow(QQuickWindow *window)
{
    if (_window == window)
        return;
    if (_window)
        _window->disconnect(this);
    _window = window;
    if (_window) {
        // Runs before the signals are connected, so that placing the window does not count as a
        // change to save.
        restore();
        for (const auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged,
                                  &QWindow::heightChanged})
            connect(_window, signal, this, &WindowPlacement::noteChange);
        connect(_window, &QWindow::windowStateChanged, this, &WindowPlacement::noteChange);
    }
    Q_EMIT windowChanged();
}

void WindowPlacement::restore()
{
    const auto store = Preferences::open(settingsFile());
    const QRect stored = store->value(Preferences::windowGeometry).toRect();
    const QScreen *screen = _window->screen();
    const QRect available =
        screen ? screen->availableGeometry() : QRect(QPoint(), WindowGeometry::preferredSize);
    _window->setMinimumSize(WindowGeometry::minimumSize);
    // Kept here as well, so that a window that starts maximised has a normal geometry to save.
    _normalGeometry = WindowGeometry::fit(available, stored);
    _window->setGeometry(_normalGeometry);
    if (store->value(Preferences::windowMaximized, false).toBool())
        _window->setWindowStates(Qt::WindowMaximized);
}

void WindowPlacement::noteChange()
{
    // Maximised, minimised and full-screen geometries are passed over, so the last normal one
    // survives.
    if (_window->windowStates() == Qt::WindowNoState)
        _normalGeometry = _window->geometry();
    _saveTimer.start();
}

void WindowPlacement::save()
{
    _saveTimer.stop();
    // The pointer turns null when the window is destroyed; a change still waiting is then dropped.
    if (!_window)
        return;
    const auto store = Preferences::open(settingsFile());
    store->setValue(Preferences::windowGeometry, _normalGeometry);
    store->setValue(Preferences::windowMaximized,
                    _window->windowStates().testFlag(Qt::WindowMaximized));
}
