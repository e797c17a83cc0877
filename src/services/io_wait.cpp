/*
 * Suspends a coroutine until its socket signals or a timer fires. await_suspend() wires both to
 * finish(), which takes the connections down, keeps the outcome for await_resume() and resumes the
 * coroutine.
 */
#include "io_wait.h"

void IoActivity::await_suspend(std::coroutine_handle<> handle)
{
    _handle = handle;
    const auto wake = [this] {
        finish(WaitOutcome::Activity);
    };
    _connections = {
        QObject::connect(_socket, &QIODevice::readyRead, _socket, wake),
        QObject::connect(_socket, &QIODevice::bytesWritten, _socket, wake),
        QObject::connect(_socket, &QIODevice::readChannelFinished, _socket, wake),
        QObject::connect(_socket, &QAbstractSocket::stateChanged, _socket, wake),
        QObject::connect(_socket, &QAbstractSocket::errorOccurred, _socket, wake),
    };
    // A negative timeout starts no timer and waits for the socket alone; zero still suspends,
    // which gives the event loop a turn.
    if (_timeout.count() >= 0) {
        _timer = std::make_unique<QTimer>();
        _timer->setSingleShot(true);
        _connections.push_back(QObject::connect(_timer.get(), &QTimer::timeout, _socket,
                                                [this] { finish(WaitOutcome::TimedOut); }));
        _timer->start(_timeout);
    }
}

void IoActivity::finish(WaitOutcome outcome)
{
    // One wake-up only: several signals may fire from the same socket event.
    disconnectAll();
    if (_timer) {
        _timer->stop();
    }
    _outcome = outcome;
    // Must stay the last step, with the handle cleared first: the resumed coroutine may destroy
    // this object before resume() returns.
    std::exchange(_handle, nullptr).resume();
}

void IoActivity::disconnectAll()
{
    for (const auto &connection : _connections) {
        QObject::disconnect(connection);
    }
    _connections.clear();
}
