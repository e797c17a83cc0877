#pragma once

#include "transfer_event.h"

#include <QSet>
#include <QtGlobal>

#include <chrono>
#include <optional>

// Which requests the user's acceptance of a batch already answers: the rest of that batch, from
// the same address under the same name, each position once, while the files keep coming. Anything
// else is asked again. Pure: time is given by the caller.
class BatchAcceptance {
public:
    using Clock = std::chrono::steady_clock;
    // From the end of one file to the request for the next.
    static constexpr std::chrono::seconds window{60};

    struct Request {
        quint32 sender = 0;
        BatchInfo batch;
        // What the user saw in the question; a request under another name is asked again.
        QString senderName{};
    };

    // True when request needs no question.
    bool covers(const Request &request, Clock::time_point now) const;
    // The user accepted request: its batch is the accepted one from now on.
    void accepted(const Request &request);
    // The user rejected request, or did not answer in time.
    void refused(const Request &request);
    void fileReceived(const Request &request, Clock::time_point now);
    // An accepted file did not arrive whole: the sender stops there too.
    void fileFailed(const Request &request);
    // The user cancelled receiving: whatever comes next of the batch is asked again.
    void clear() { _batch.reset(); }

private:
    struct Batch {
        quint32 sender = 0;
        QString batchId;
        QString senderName;
        int batchCount = 1;
        QSet<int> received{};
        std::optional<Clock::time_point> lastFileEnd{};
    };
    bool isCurrent(const Request &request) const;

    std::optional<Batch> _batch;
};
