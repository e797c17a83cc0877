/*
 * Ties one window to the preferences store. setWindow restores the geometry and states before it
 * connects the signals, so what restoring sets off at once is not noted as a change. From then on
 * moves, resizes and state changes reach noteChange, which updates _normalGeometry and _keptStates
 * and restarts the timer that leads to save. Each show brings the kept states back and starts a
 * wait for the window manager's frame, after which the window is fitted once more.
 */
#include "window_placement.h"

#include "app_context.h"
#include "preferences.h"
#include "window_geometry.h"

#include <QQmlEngine>
#include <QScreen>

namespace {

constexpr Qt::WindowStates keptStateFlags = Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

WindowPlacement::WindowPlacement(QObject *parent)
    : WindowPlacement({}, parent)
{
}

WindowPlacement::WindowPlacement(QString settingsFile, QObject *parent)
    : QObject(parent)
    , _settingsFile(std::move(settingsFile))
{
    _saveTimer.setSingleShot(true);
    // Each change restarts the count: changes at 0, 300 and 600 ms give one write at about 1000
    // ms.
    _saveTimer.setInterval(400);
    connect(&_saveTimer, &QTimer::timeout, this, &WindowPlacement::save);
    // A window manager that never reports a frame leaves none to fit.
    _frameTimer.setSingleShot(true);
    _frameTimer.setInterval(1000);
    connect(&_frameTimer, &QTimer::timeout, this, [this] { _frameUnchecked = false; });
}

WindowPlacement::~WindowPlacement()
{
    // A write still waiting for the timer is made now, or the last change before exit would be
    // lost.
    if (_saveTimer.isActive())
        save();
}

void WindowPlacement::setWindow(QQuickWindow *window)
{
    if (_window == window)
        return;
    // Otherwise the old window's visibility would be taken for the new one's.
    if (_window)
        _window->disconnect(this);
    _window = window;
    if (_window) {
        restore();
        for (const auto signal : {&QWindow::xChanged, &QWindow::yChanged, &QWindow::widthChanged,
                                  &QWindow::heightChanged})
            connect(_window, signal, this, &WindowPlacement::noteChange);
        connect(_window, &QWindow::windowStateChanged, this, &WindowPlacement::onStateChanged);
        connect(_window, &QWindow::visibleChanged, this, &WindowPlacement::onVisibleChanged);
        // A window already shown sends no visibleChanged, so this call stands in for it.
        if (_window->isVisible())
            onVisibleChanged(true);
    }
    Q_EMIT windowChanged();
}

// Needs a window. The area is the one for the contents, without the frame: a free 1920x1080 screen
// and a 30-pixel title bar give 1920x1050 starting at y 30.
QRect WindowPlacement::freeArea() const
{
    const QScreen *screen = _window->screen();
    const QRect available =
        screen ? screen->availableGeometry() : QRect(QPoint(), WindowGeometry::preferredSize);
    return available.marginsRemoved(_window->frameMargins());
}

QString WindowPlacement::settingsFile() const
{
    // Made by QML: the store of the context its engine serves.
    if (const AppContext *context = AppContext::of(qmlEngine(this))) {
        return context->settingsFile();
    }
    return _settingsFile;
}

void WindowPlacement::restore()
{
    const auto store = Preferences::open(settingsFile());
    const QRect stored = store->value(Preferences::windowGeometry).toRect();
    const QRect area = freeArea();
    _window->setMinimumSize(WindowGeometry::minimumFor(area));
    // Set before the states, so that a window opened maximised has a geometry to go back to.
    _normalGeometry = WindowGeometry::fit(area, stored);
    _window->setGeometry(_normalGeometry);
    _keptStates = {};
    if (store->value(Preferences::windowMaximized, false).toBool())
        _keptStates |= Qt::WindowMaximized;
    if (store->value(Preferences::windowFullScreen, false).toBool())
        _keptStates |= Qt::WindowFullScreen;
    if (_keptStates)
        _window->setWindowStates(_keptStates);
}

void WindowPlacement::onVisibleChanged(bool visible)
{
    if (!visible) {
        _keptStates = _window->windowStates() & keptStateFlags;
        return;
    }
    // Only the two kept flags are replaced; another state, such as minimised, stays.
    if (_keptStates && (_window->windowStates() & keptStateFlags) != _keptStates)
        _window->setWindowStates((_window->windowStates() & ~keptStateFlags) | _keptStates);
    if (!_frameUnchecked && !_normalGeometry.isNull()) {
        _frameUnchecked = true;
        _frameTimer.start();
        fitFrame();
    }
}

void WindowPlacement::onStateChanged()
{
    // Back from maximised or full screen by the user's hand: where the window was before.
    const bool wasKept = _keptStates != Qt::WindowStates();
    // wasKept is read before this call because noteChange overwrites _keptStates while the window
    // is visible. The same call leaves _normalGeometry alone when states were kept, so it still
    // holds the place to return to.
    noteChange();
    if (wasKept && _window->isVisible() && _window->windowStates() == Qt::WindowNoState &&
        !_normalGeometry.isNull() && _window->geometry() != _normalGeometry)
        _window->setGeometry(_normalGeometry);
}

void WindowPlacement::fitFrame()
{
    if (!_frameUnchecked || _window->frameMargins().isNull() ||
        _window->windowStates() != Qt::WindowNoState)
        return;
    // Cleared before the window is changed: the resulting signals come back through noteChange,
    // and the check must not start again.
    _frameUnchecked = false;
    _frameTimer.stop();
    const QRect area = freeArea();
    _window->setMinimumSize(WindowGeometry::minimumFor(area));
    const QRect fitted = WindowGeometry::fit(area, _window->geometry());
    if (fitted != _window->geometry())
        _window->setGeometry(fitted);
}

void WindowPlacement::noteChange()
{
    // The window manager framing the window moves it inside its frame.
    fitFrame();
    // Leaving maximised, the window still has the screen's size for a moment.
    if (_window->windowStates() == Qt::WindowNoState && !(_keptStates && _window->isVisible()))
        _normalGeometry = _window->geometry();
    // While hidden the states are the ones to give back, whatever showing does to them.
    if (_window->isVisible())
        _keptStates = _window->windowStates() & keptStateFlags;
    _saveTimer.start();
}

void WindowPlacement::save()
{
    _saveTimer.stop();
    if (!_window)
        return;
    const auto store = Preferences::open(settingsFile());
    store->setValue(Preferences::windowGeometry, _normalGeometry);
    // A window hidden while maximised is stored as maximised, whatever state it reports while
    // hidden.
    const Qt::WindowStates states =
        _window->isVisible() ? _window->windowStates() : Qt::WindowStates(_keptStates);
    store->setValue(Preferences::windowMaximized, states.testFlag(Qt::WindowMaximized));
    store->setValue(Preferences::windowFullScreen, states.testFlag(Qt::WindowFullScreen));
}
