#include "socket_flush.h"

#include "io_wait.h"
#include "transfer_errors.h"

#include <QAbstractSocket>

QCoro::Task<> drainSocket(QAbstractSocket *socket, qint64 maxPending,
                          std::chrono::milliseconds stallTimeout)
{
    while (socket->bytesToWrite() > maxPending) {
        if (socket->state() != QAbstractSocket::ConnectedState) {
            throw TransferError(socket->errorString());
        }
        const qint64 before = socket->bytesToWrite();
        if (co_await IoActivity(socket, stallTimeout) == WaitOutcome::TimedOut
            && socket->bytesToWrite() == before) {
            throw TransferError::engine(QStringLiteral("Write timed out: the peer took no data"));
        }
    }
}
