// One decision per batch: the user's acceptance of a batch answers the rest of it.
#include "received_file.h"
#include "request_event.h"
#include "transfer_service.h"
#include "wire_protocol.h"

#include <QHostAddress>

using namespace WireProtocol;

QCoro::Task<TransferService::Decision>
TransferService::decideRequest(quint32 sender, QString senderName, BatchInfo batch,
                               QTcpSocket *connection, RequestId requestId)
{
    const BatchAcceptance::Request request{sender, batch, senderName};
    const QString address = QHostAddress(sender).toString();
    if (_batchAcceptance.covers(request, BatchAcceptance::Clock::now()) && folderTakesFiles()) {
        if (_busyTransfers > 0) {
            co_return Decision{answerBusy({.request = requestId,
                                           .senderName = senderName,
                                           .senderAddress = address,
                                           .batch = batch})};
        }
        // Let in even while a stranger's request waits for the user: the batch the user
        // accepted goes on, and that question stays as it is.
        ++_busyTransfers;
        // Followed like an automatic acceptance: the screens show the transfer, nobody is asked.
        emitEvent(RequestEvents::encode({.kind = RequestEvents::Kind::autoAccepted,
                                         .request = requestId,
                                         .senderName = senderName,
                                         .senderAddress = address,
                                         .batch = batch,
                                         .accepted = true}));
        co_return Decision{Answer::accepted, true};
    }
    const Decision decision =
        co_await _performDesktopHandshake(senderName, batch.batchCount, batch.batchId,
                                          batch.currentIndex, connection, address, requestId);
    if (decision.answer == Answer::accepted) {
        _batchAcceptance.accepted(request);
    } else if (decision.answer == Answer::rejected) {
        _batchAcceptance.refused(request);
    }
    co_return decision;
}

bool TransferService::folderTakesFiles() const
{
    return ReceivedFile::creationProblem(_saveDirectory).isEmpty();
}

void TransferService::batchFileEnded(quint32 sender, const BatchInfo &batch, bool whole)
{
    const BatchAcceptance::Request request{sender, batch};
    if (whole) {
        _batchAcceptance.fileReceived(request, BatchAcceptance::Clock::now());
    } else {
        _batchAcceptance.fileFailed(request);
    }
}
