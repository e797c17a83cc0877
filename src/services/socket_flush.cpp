#include "socket_flush.h"

#include "io_wait.h"
#include "socket_error_text.h"
#include "transfer_errors.h"

#include <QAbstractSocket>
#include <QHostAddress>

QCoro::Task<> drainSocket(QAbstractSocket *socket, qint64 maxPending,
                          std::chrono::milliseconds stallTimeout)
{
    // Taken now: a failed socket forgets its peer.
    const QString peerAddress = socket->peerAddress().toString();
    const quint16 peerPort = socket->peerPort();
    while (socket->bytesToWrite() > maxPending) {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            throw TransferError(
                socketErrorText(socket->error(), socket->errorString(), peerAddress, peerPort));
        }
        const qint64 before = socket->bytesToWrite();
        if (co_await IoActivity(socket, stallTimeout) == WaitOutcome::TimedOut &&
            socket->bytesToWrite() == before) {
            throw TransferError::engine(QStringLiteral("Write timed out: the peer took no data"));
        }
    }
}
