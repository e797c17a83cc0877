#pragma once

#include <QCoroTask>

#include <chrono>

class QAbstractSocket;

// Waits until at most maxPending bytes remain queued on the socket. Throws TransferError when
// the connection fails or no byte leaves for stallTimeout.
QCoro::Task<> drainSocket(QAbstractSocket *socket, qint64 maxPending,
                          std::chrono::milliseconds stallTimeout);

// Whether the peer has sent something that was not read yet (in Qt's buffer or still in the
// system's). Never waits.
bool replyWaiting(QAbstractSocket *socket);
