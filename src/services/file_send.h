#pragma once

#include "transfer_event.h"

#include <QCoroTask>
#include <QObject>

#include <coroutine>
#include <memory>
#include <optional>

// One file's send as the engine runs it: its own events, in order, and its outcome, once.
// Whoever starts the send owns it; the engine reports into it for as long as it exists, and
// broadcasts the same events to every listener of the engine as well.
class FileSend : public QObject {
    Q_OBJECT

public:
    // Let go of on the next turn of the loop, and deaf from now on: an owner may drop it from
    // inside its own signals.
    struct Release {
        void operator()(FileSend *send) const;
    };
    using Handle = std::unique_ptr<FileSend, Release>;

    // engine: whose send this is. Should it go before the file ends, the send fails.
    explicit FileSend(const QObject &engine);

    // co_await send->sent(): true once the receiver confirmed the file, false once it failed.
    // The owner keeps the send until the answer comes.
    QCoro::Task<bool> sent();

    // The engine's side. Delivered on a later turn of the loop, as the engine's broadcast is:
    // whoever listens hears of a step after it, never from inside it.
    void report(const TransferEvent &event);

Q_SIGNALS:
    // Each event of this send; the completed or error one is the last.
    void happened(const TransferEvent &event);
    // Once, right after the last event, or when the engine went before it.
    void finished(bool sent);

private:
    struct Outcome;
    void finish(bool sent);

    std::optional<bool> _sent;
    std::coroutine_handle<> _waiting;
};
