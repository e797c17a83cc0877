/*
 * Translates between typed requests and the receive `connecting` events that carry them on the
 * stream. One table of texts serves both directions: encode looks a text up by kind, decode looks
 * a kind up by text. Encode sets the very direction and status that decode insists on, so an
 * encoded busy request travels as CONNECT_REQUEST_BUSY and decodes to Kind::busy again.
 */
#include "request_event.h"

#include <array>
#include <utility>

namespace RequestEvents {

namespace {

// The texts peers' tools and scripts read in the event stream: never change them.
const std::array<std::pair<Kind, QLatin1String>, 5> messages{{
    {Kind::arrived, QLatin1String("")},
    {Kind::asked, QLatin1String("CONNECT_REQUEST")},
    {Kind::autoAccepted, QLatin1String("AUTO_ACCEPTED")},
    {Kind::ended, QLatin1String("CONNECT_REQUEST_ENDED")},
    {Kind::busy, QLatin1String("CONNECT_REQUEST_BUSY")},
}};

} // namespace

std::optional<Request> decode(const TransferEvent &event)
{
    if (event.direction != TransferDirection::receive ||
        event.status != TransferStatus::connecting) {
        return std::nullopt;
    }
    // The whole text must match, case included; a text that merely contains a known one is not
    // taken for a request.
    for (const auto &[kind, message] : messages) {
        if (event.message == message) {
            return Request{.kind = kind,
                           .request = event.request,
                           .senderName = event.fileName,
                           .senderAddress = event.senderAddress,
                           .batch = event.batch(),
                           .accepted = event.accepted};
        }
    }
    return std::nullopt;
}

TransferEvent encode(const Request &request)
{
    QString message;
    for (const auto &[kind, text] : messages) {
        if (kind == request.kind) {
            message = text;
        }
    }
    // The sender's name travels in fileName, where decode looks for it: the two mappings must
    // change together.
    return {.status = TransferStatus::connecting,
            .direction = TransferDirection::receive,
            .fileName = request.senderName,
            .message = message,
            .batchId = request.batch.batchId,
            .batchCount = request.batch.batchCount,
            .currentIndex = request.batch.currentIndex,
            .senderAddress = request.senderAddress,
            .request = request.request,
            .accepted = request.accepted};
}

} // namespace RequestEvents
