#pragma once

#include "request_id.h"
#include "transfer_event.h"

#include <QString>

#include <optional>

// The receiving server's events about a request, as typed values. On the stream they stay
// `connecting` events with a text in `message` (what the command-line tool's --json prints);
// this is the one place that turns those texts into kinds and back.
namespace RequestEvents {

enum class Kind {
    // The sender's header arrived; nothing decided yet.
    arrived,
    // The user is asked; the IncomingRequest handed out with it takes the answer.
    asked,
    // Let in without asking: always-accept, or the rest of a batch the user accepted.
    autoAccepted,
    // The request went unanswered (time-out, sender gone): whoever asks about it stops.
    ended,
    // Answered busy while another request or transfer holds the receiver.
    busy,
};

struct Request {
    Kind kind = Kind::arrived;
    RequestId request{};
    // The name the sender gave (its address for the legacy form), as it came.
    QString senderName{};
    QString senderAddress{};
    BatchInfo batch{};
    bool accepted = false;
};

// The request a receive `connecting` event is about; nothing for any other event.
std::optional<Request> decode(const TransferEvent &event);
// The event that carries it on the stream.
TransferEvent encode(const Request &request);

} // namespace RequestEvents
