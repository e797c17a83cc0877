#pragma once

#include "request_event.h"
#include "wire_protocol.h"

#include <QObject>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <memory>
#include <optional>
#include <utility>

// One connection request that waits for its user, made by the receiving server and handed to
// whoever the application lets answer it (the dialog and the notification share it; the
// command-line tool's prompt has its own). Answered once, or ended without an answer; either
// way it goes with the server's next turn, so holders keep a QPointer.
class IncomingRequest : public QObject {
    Q_OBJECT

public:
    IncomingRequest(RequestEvents::Request facts, QObject *parent)
        : QObject(parent)
        , _facts(std::move(facts))
    {
    }

    // Who asks, from where, for which batch.
    const RequestEvents::Request &facts() const { return _facts; }
    bool isOpen() const { return !_answer; }

    // The user's answer: answers whether it was taken (an ended or answered request takes none).
    // Its holders hear it at once; the server goes on from the event loop, not from inside the
    // click or the notification's action that answered.
    bool answer(bool accept)
    {
        if (!isOpen()) {
            return false;
        }
        _answer = accept ? WireProtocol::Answer::accepted : WireProtocol::Answer::rejected;
        Q_EMIT answered(accept);
        QMetaObject::invokeMethod(this, [this] { settle(); }, Qt::QueuedConnection);
        return true;
    }
    // Ends the wait without the user (a time-out, a hang-up, the server stopping): the sender
    // hears answer. An answer already given stands, and the server goes on with it now.
    void end(int answer)
    {
        if (isOpen()) {
            _answer = answer;
            _ended = true;
            Q_EMIT ended();
        }
        settle();
    }
    std::optional<int> answer() const { return _answer; }
    // Whether the user answered (not a time-out, a hang-up or the server stopping).
    bool answeredByUser() const { return _answer && !_ended; }

    // co_await request->completion(timeout): resumes right inside answer() or end(), or when the
    // timeout passes. Not through the event loop (as a queued signal would), so that an engine
    // shutting down can still end the request that waits here. Tied to the request: never
    // resumed once it is gone.
    class Completion {
    public:
        Completion(IncomingRequest *decision, std::chrono::milliseconds timeout)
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

        bool await_ready() const noexcept { return _decision->_settled; }
        void await_suspend(std::coroutine_handle<> handle)
        {
            _handle = handle;
            _onDecided = QObject::connect(_decision, &IncomingRequest::decided, _decision,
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

        IncomingRequest *_decision;
        std::chrono::milliseconds _timeout;
        std::unique_ptr<QTimer> _timer;
        QMetaObject::Connection _onDecided;
        QMetaObject::Connection _onTimeout;
        std::coroutine_handle<> _handle;
    };
    Completion completion(std::chrono::milliseconds timeout) { return {this, timeout}; }

Q_SIGNALS:
    void answered(bool accept);
    void ended();
    // Either of them, for the server's own wait.
    void decided();

private:
    void settle()
    {
        if (!std::exchange(_settled, true)) {
            Q_EMIT decided();
        }
    }

    const RequestEvents::Request _facts;
    std::optional<int> _answer;
    bool _ended = false;
    bool _settled = false;
};
