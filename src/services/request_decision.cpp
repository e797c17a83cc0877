// One decision per batch: the user's acceptance of a batch answers the rest of it.
#include "transfer_service.h"
#include "wire_protocol.h"

#include <QHostAddress>

using namespace WireProtocol;

QCoro::Task<int> TransferService::decideRequest(quint32 sender, QString senderName, BatchInfo batch,
                                                QTcpSocket *connection)
{
    const BatchAcceptance::Request request{sender, batch, senderName};
    const QString address = QHostAddress(sender).toString();
    if (_batchAcceptance.covers(request, BatchAcceptance::Clock::now())) {
        if (_busyTransfers > 0) {
            co_return Answer::busy;
        }
        ++_busyTransfers;
        // Followed like an automatic acceptance: the screens show the transfer, nobody is asked.
        emitEvent({.status = TransferStatus::connecting,
                   .direction = TransferDirection::receive,
                   .fileName = senderName,
                   .message = QStringLiteral("AUTO_ACCEPTED"),
                   .batchId = batch.batchId,
                   .batchCount = batch.batchCount,
                   .currentIndex = batch.currentIndex,
                   .senderAddress = address});
        co_return Answer::accepted;
    }
    const int answer = co_await _performDesktopHandshake(
        senderName, batch.batchCount, batch.batchId, batch.currentIndex, connection, address);
    if (answer == Answer::accepted) {
        _batchAcceptance.accepted(request);
    } else if (answer == Answer::rejected) {
        _batchAcceptance.refused(request);
    }
    co_return answer;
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
