#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QDeadlineTimer>
#include <QString>
#include <QtGlobal>

#include <chrono>
#include <functional>

class QAbstractSocket;

// Exact-length reads from a connection, whatever sizes the network delivers the bytes in.
// Reads are sequential: one read at a time per consumer.
class ChunkConsumer {
public:
    // A read that sees no new byte for stallTimeout fails with a "timed out" error; a negative
    // stallTimeout waits as long as the connection lasts.
    ChunkConsumer(QAbstractSocket *source, std::chrono::milliseconds stallTimeout);

    // From now on a read that has to wait past the deadline fails with TransferError::engine of
    // expiredMessage, however steadily bytes trickle in.
    void setDeadline(QDeadlineTimer deadline, QString expiredMessage);

    // Exactly n bytes (empty when n <= 0); throws EOFException when the connection ends first.
    // n must not exceed the socket's read buffer limit.
    QCoro::Task<QByteArray> readExactBytes(qint64 n);
#if defined(Q_OS_LINUX)
    // Between 1 and max bytes into buffer: what Qt has already taken in first, then straight
    // from the connection, skipping Qt's buffer. beforeWait runs each time the read has to wait
    // for the network. Throws EOFException when the connection ends first, TransferError when
    // it fails.
    QCoro::Task<qint64> readSomeInto(char *buffer, qint64 max, std::function<void()> beforeWait);
#endif

private:
    // How long the next wait may last; throws once the deadline has passed.
    std::chrono::milliseconds nextWait() const;

    QAbstractSocket *_source;
    std::chrono::milliseconds _stallTimeout;
    QDeadlineTimer _deadline{QDeadlineTimer::Forever};
    QString _expiredMessage;
};
