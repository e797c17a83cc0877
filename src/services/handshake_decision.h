#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>

// The user's answer to one connection request, completed once.
class HandshakeDecision : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    void complete(int answer)
    {
        if (_answer) {
            return;
        }
        _answer = answer;
        Q_EMIT decided();
    }
    // Ends the wait without the user: the request can no longer be answered.
    void expire(int answer)
    {
        if (!_answer) {
            _expired = true;
            complete(answer);
        }
    }
    std::optional<int> answer() const { return _answer; }
    // Whether the user answered (not a time-out, a hang-up or a newer request).
    bool answeredByUser() const { return _answer && !_expired; }

    // co_await decision->completion(timeout): resumes right inside complete(), or when the
    // timeout passes. Not through the event loop (as a queued signal would), so that an engine
    // shutting down can still end the request that waits here. Tied to the decision: never
    // resumed once it is gone.
    class Completion {
    public:
        Completion(HandshakeDecision *decision, std::chrono::milliseconds timeout)
            : _decision(decision)
            , _timeout(timeout)
        {
        }
        Completion(Completion &&) = default;
        Completion &operator=(Completion &&) = delete;
        ~Completion()
        {
            QObject::disconnect(_onDecided);
            QObject::disconnect(_onTimeout);
        }

        bool await_ready() const noexcept { return _decision->answer().has_value(); }
        void await_suspend(std::coroutine_handle<> handle)
        {
            _handle = handle;
            _onDecided = QObject::connect(_decision, &HandshakeDecision::decided, _decision,
                                          [this] { finish(); });
            _timer = std::make_unique<QTimer>();
            _timer->setSingleShot(true);
            _onTimeout =
                QObject::connect(_timer.get(), &QTimer::timeout, _decision, [this] { finish(); });
            _timer->start(_timeout);
        }
        void await_resume() const noexcept {}

    private:
        void finish()
        {
            QObject::disconnect(_onDecided);
            QObject::disconnect(_onTimeout);
            _timer->stop();
            std::exchange(_handle, nullptr).resume();
        }

        HandshakeDecision *_decision;
        std::chrono::milliseconds _timeout;
        std::unique_ptr<QTimer> _timer;
        QMetaObject::Connection _onDecided;
        QMetaObject::Connection _onTimeout;
        std::coroutine_handle<> _handle;
    };
    Completion completion(std::chrono::milliseconds timeout) { return {this, timeout}; }

Q_SIGNALS:
    void decided();

private:
    std::optional<int> _answer;
    bool _expired = false;
};
