#pragma once

#include <QCoroTask>

#include <chrono>
#include <functional>

class QFile;
class QTcpSocket;

// Linux only. Sends the next `size` bytes of a file opened for reading into a connected socket
// whose Qt write queue is empty, one chunk at a time from the file straight to the kernel: no
// copy into Qt's queue, and never more than one chunk held here whatever the receiver does.
// progress(sent) follows every write the kernel accepts. Answers the bytes sent, fewer than size
// when the file ended early or could not be read (see file.error()), or when the peer replied
// before the end (replyWaiting()). Throws TransferError when the connection fails or takes no
// byte for stallTimeout.
QCoro::Task<qint64> streamFile(QTcpSocket *socket, QFile &file, qint64 size,
                               std::chrono::milliseconds stallTimeout,
                               std::function<void(qint64 sent)> progress);
