#include "chunk_consumer.h"

#include "io_wait.h"
#include "transfer_errors.h"

#include <QAbstractSocket>

ChunkConsumer::ChunkConsumer(QAbstractSocket *source, std::chrono::milliseconds stallTimeout)
    : _source(source)
    , _stallTimeout(stallTimeout)
{
}

QCoro::Task<QByteArray> ChunkConsumer::readExactBytes(qint64 n)
{
    if (n <= 0) {
        co_return QByteArray();
    }
    while (_source->bytesAvailable() < n) {
        if (_source->state() != QAbstractSocket::ConnectedState) {
            throw EOFException();
        }
        const qint64 before = _source->bytesAvailable();
        const WaitOutcome outcome = co_await IoActivity(_source, _stallTimeout);
        if (outcome == WaitOutcome::TimedOut && _source->bytesAvailable() == before) {
            throw TransferError::engine(
                QStringLiteral("Connection timed out: no data for %1 seconds")
                    .arg(std::chrono::duration<double>(_stallTimeout).count()));
        }
    }
    co_return _source->read(n);
}
