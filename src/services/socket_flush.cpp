#include "socket_flush.h"

#include "io_wait.h"
#include "socket_error_text.h"
#include "transfer_errors.h"

#include <QAbstractSocket>
#include <QHostAddress>

#if defined(Q_OS_UNIX)
#include <sys/socket.h>
#endif

QCoro::Task<> drainSocket(QAbstractSocket *socket, qint64 maxPending,
                          std::chrono::milliseconds stallTimeout)
{
    // Taken now: a failed socket forgets its peer.
    const QString peerAddress = socket->peerAddress().toString();
    const quint16 peerPort = socket->peerPort();
    // What the system takes goes now rather than on the loop's next turn: a small message then
    // costs no wait, and each file of a folder several turns less.
    if (socket->bytesToWrite() > maxPending && socket->state() == QAbstractSocket::ConnectedState) {
        socket->flush();
    }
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

bool replyWaiting(QAbstractSocket *socket)
{
    if (socket->bytesAvailable() > 0) {
        return true;
    }
#if defined(Q_OS_UNIX)
    char byte = 0;
    const qintptr descriptor = socket->socketDescriptor();
    return descriptor >= 0 && ::recv(static_cast<int>(descriptor), &byte, 1,
                                     MSG_PEEK | MSG_DONTWAIT) == 1;
#else
    return false;
#endif
}
