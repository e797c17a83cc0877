/*
 * Reads from a socket in coroutines that suspend while no data is there. Both reads take the
 * length of each wait from nextWait(), which joins the stall limit with an overall deadline. A
 * connection that ends early surfaces as EOFException, a stall or a passed deadline as
 * TransferError.
 */
#include "chunk_consumer.h"

#include "io_wait.h"
#include "socket_error_text.h"
#include "transfer_errors.h"

#include <QAbstractSocket>

#if defined(Q_OS_LINUX)
#include <cerrno>

#include <sys/socket.h>
#endif

namespace {

TransferError stallError(std::chrono::milliseconds stallTimeout)
{
    // Counted as a double so that fractions survive: 1500 ms reads as 1.5 seconds.
    return TransferError::engine(QStringLiteral("Connection timed out: no data for %1 seconds")
                                     .arg(std::chrono::duration<double>(stallTimeout).count()));
}

} // namespace

ChunkConsumer::ChunkConsumer(QAbstractSocket *source, std::chrono::milliseconds stallTimeout)
    : _source(source)
    , _stallTimeout(stallTimeout)
{
}

void ChunkConsumer::setDeadline(QDeadlineTimer deadline, QString expiredMessage)
{
    _deadline = deadline;
    _expiredMessage = std::move(expiredMessage);
}

std::chrono::milliseconds ChunkConsumer::nextWait() const
{
    if (_deadline.isForever()) {
        return _stallTimeout;
    }
    if (_deadline.hasExpired()) {
        throw TransferError::engine(_expiredMessage);
    }
    const std::chrono::milliseconds left(_deadline.remainingTime());
    // With a stall limit of 30 s and 12 s left the wait is 12 s. A negative limit means no stall
    // limit, and min() would wrongly pick it over the time left.
    return _stallTimeout.count() < 0 ? left : std::min(left, _stallTimeout);
}

QCoro::Task<QByteArray> ChunkConsumer::readExactBytes(qint64 n)
{
    if (n <= 0) {
        co_return QByteArray();
    }
    // Nothing is taken out until all n bytes are buffered. The count is checked before the state,
    // so bytes that came in before a disconnect can still be read.
    while (_source->bytesAvailable() < n) {
        if (_source->state() != QAbstractSocket::ConnectedState) {
            throw EOFException();
        }
        // Growth during a wait counts as progress, so a slow sender does not stall as long as
        // something arrives.
        const qint64 before = _source->bytesAvailable();
        const std::chrono::milliseconds wait = nextWait();
        const WaitOutcome outcome = co_await IoActivity(_source, wait);
        // A wait cut short by the deadline ends in nextWait() instead.
        if (outcome == WaitOutcome::TimedOut && _source->bytesAvailable() == before &&
            wait == _stallTimeout) {
            throw stallError(_stallTimeout);
        }
    }
    co_return _source->read(n);
}

#if defined(Q_OS_LINUX)
QCoro::Task<qint64> ChunkConsumer::readSomeInto(char *buffer, qint64 max,
                                                std::function<void()> beforeWait)
{
    bool timedOut = false;
    while (true) {
        // Qt's own buffer first: its read notifier may still take in bytes between reads.
        if (_source->bytesAvailable() > 0) {
            co_return _source->read(buffer, max);
        }
        // Qt closes the descriptor when it sees the connection end, and reports the end
        // (waking this read) before it leaves the connected state.
        const qintptr descriptor = _source->socketDescriptor();
        if (_source->state() != QAbstractSocket::ConnectedState || !_source->isValid() ||
            descriptor < 0) {
            throw EOFException();
        }
        // MSG_DONTWAIT keeps the thread from blocking. max must be above 0, since a zero-length
        // read returns 0 and would pass for the end of the connection.
        const ssize_t got =
            ::recv(static_cast<int>(descriptor), buffer, static_cast<size_t>(max), MSG_DONTWAIT);
        if (got > 0) {
            co_return got;
        }
        if (got == 0) {
            throw EOFException();
        }
        const int error = errno;
        if (error == EINTR) {
            continue;
        }
        if (error == ECONNRESET) {
            // A reset ends the data early, as a close does when Qt sees it first.
            throw EOFException();
        }
        if (error != EAGAIN && error != EWOULDBLOCK) {
            throw TransferError(systemSocketErrorText(error));
        }
        // Checked only after one more recv(), so data that arrived just as the wait ran out is
        // still delivered.
        if (timedOut) {
            throw stallError(_stallTimeout);
        }
        // Runs before each wait, never when data is at hand, and must hold a callable.
        beforeWait();
        const std::chrono::milliseconds wait = nextWait();
        timedOut =
            co_await IoActivity(_source, wait) == WaitOutcome::TimedOut && wait == _stallTimeout;
    }
}
#endif
