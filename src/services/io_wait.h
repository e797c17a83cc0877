#pragma once

#include <QAbstractSocket>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <vector>

enum class WaitOutcome { Activity, TimedOut };

// co_await IoActivity(socket, timeout): resumes on the socket's next sign of life (data, bytes
// written, state change, error) or when the timeout passes, whichever comes first.
// Everything is tied to the socket: if it is destroyed meanwhile the coroutine is never resumed,
// so a waiting coroutine cannot touch an engine that is gone.
class IoActivity {
public:
    IoActivity(QAbstractSocket *socket, std::chrono::milliseconds timeout)
        : _socket(socket)
        , _timeout(timeout)
    {
    }
    // Moved only before it is awaited, while nothing refers to it yet.
    IoActivity(IoActivity &&) = default;
    IoActivity &operator=(IoActivity &&) = delete;
    ~IoActivity() { disconnectAll(); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle);
    WaitOutcome await_resume() const noexcept { return _outcome; }

private:
    void finish(WaitOutcome outcome);
    void disconnectAll();

    QAbstractSocket *_socket;
    std::chrono::milliseconds _timeout;
    std::unique_ptr<QTimer> _timer;
    std::vector<QMetaObject::Connection> _connections;
    std::coroutine_handle<> _handle;
    WaitOutcome _outcome = WaitOutcome::Activity;
};
