#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <chrono>

class QAbstractSocket;

// Exact-length reads from a connection, whatever sizes the network delivers the bytes in.
// Reads are sequential: one read at a time per consumer.
class ChunkConsumer {
public:
    // A read that sees no new byte for stallTimeout fails with a "timed out" error.
    ChunkConsumer(QAbstractSocket *source, std::chrono::milliseconds stallTimeout);

    // Exactly n bytes (empty when n <= 0); throws EOFException when the connection ends first.
    // n must not exceed the socket's read buffer limit.
    QCoro::Task<QByteArray> readExactBytes(qint64 n);

private:
    QAbstractSocket *_source;
    std::chrono::milliseconds _stallTimeout;
};
