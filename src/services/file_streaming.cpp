#include "file_streaming.h"

#include "send_buffering.h"
#include "socket_error_text.h"
#include "socket_flush.h"
#include "transfer_errors.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QHostAddress>
#include <QPointer>
#include <QScopeGuard>
#include <QSocketNotifier>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <coroutine>
#include <memory>
#include <vector>

#include <sys/socket.h>

namespace {

// co_await Writable(socket, room, timeout): resumes when the socket has room again or changes
// state (false), or when the timeout passes (true). Like IoActivity, tied to the socket: never
// resumed once it is gone.
class Writable {
public:
    Writable(QAbstractSocket *socket, QSocketNotifier *room, std::chrono::milliseconds timeout)
        : _socket(socket)
        , _room(room)
        , _timeout(timeout)
    {
    }
    // Moved only before it is awaited, while nothing refers to it yet.
    Writable(Writable &&) = default;
    Writable &operator=(Writable &&) = delete;
    ~Writable() { disconnectAll(); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        _handle = handle;
        const auto wake = [this] {
            finish(false);
        };
        _connections = {
            QObject::connect(_room, &QSocketNotifier::activated, _socket, wake),
            QObject::connect(_socket, &QAbstractSocket::stateChanged, _socket, wake),
            // A reply during the data: the peer wants no more of it.
            QObject::connect(_socket, &QIODevice::readyRead, _socket, wake),
        };
        _room->setEnabled(true);
        if (_timeout.count() >= 0) {
            _timer = std::make_unique<QTimer>();
            _timer->setSingleShot(true);
            _connections.push_back(QObject::connect(_timer.get(), &QTimer::timeout, _socket,
                                                    [this] { finish(true); }));
            _timer->start(_timeout);
        }
    }
    bool await_resume() const noexcept { return _timedOut; }

private:
    void finish(bool timedOut)
    {
        _timedOut = timedOut;
        disconnectAll();
        // Level-triggered: left enabled it would fire on every turn of the loop.
        _room->setEnabled(false);
        if (_timer) {
            _timer->stop();
        }
        std::exchange(_handle, nullptr).resume();
    }
    void disconnectAll()
    {
        for (const auto &connection : _connections) {
            QObject::disconnect(connection);
        }
        _connections.clear();
    }

    QAbstractSocket *_socket;
    QSocketNotifier *_room;
    std::chrono::milliseconds _timeout;
    std::unique_ptr<QTimer> _timer;
    std::vector<QMetaObject::Connection> _connections;
    std::coroutine_handle<> _handle;
    bool _timedOut = false;
};

} // namespace

QCoro::Task<qint64> streamFile(QTcpSocket *socket, QFile &file, qint64 size,
                               std::chrono::milliseconds stallTimeout,
                               std::function<void(qint64 sent)> progress)
{
    // Taken now: a failed socket forgets its peer.
    const QString peerAddress = socket->peerAddress().toString();
    const quint16 peerPort = socket->peerPort();
    const int descriptor = static_cast<int>(socket->socketDescriptor());
    // Made at the first full queue only: a small file never waits for room. Owned by the
    // socket, so that it goes with it even while this send waits.
    QPointer<QSocketNotifier> room;
    const auto dropRoom = qScopeGuard([&room] { delete room.data(); });

    // No larger than the file: a small file's send fills no more than it uses.
    std::vector<char> chunk(std::clamp<qint64>(size, 1, SendBuffering::fileChunkSize));
    qint64 pendingBegin = 0;
    qint64 pendingEnd = 0;
    qint64 sent = 0;
    QDeadlineTimer stall(stallTimeout);
    while (sent < size && !replyWaiting(socket)) {
        if (pendingBegin == pendingEnd) {
            pendingBegin = 0;
            pendingEnd =
                file.read(chunk.data(), std::min(static_cast<qint64>(chunk.size()), size - sent));
            if (pendingEnd <= 0) {
                break;
            }
        }
        // Qt closes the descriptor when it sees the connection end while this send waits.
        if (socket->state() != QAbstractSocket::ConnectedState) {
            throw TransferError(
                socketErrorText(socket->error(), socket->errorString(), peerAddress, peerPort));
        }
        const ssize_t written =
            ::send(descriptor, chunk.data() + pendingBegin,
                   static_cast<size_t>(pendingEnd - pendingBegin), MSG_NOSIGNAL);
        if (written >= 0) {
            pendingBegin += written;
            sent += written;
            stall.setRemainingTime(stallTimeout);
            progress(sent);
        } else if (errno == EAGAIN) {
            if (!room) {
                room = new QSocketNotifier(descriptor, QSocketNotifier::Write, socket);
                room->setEnabled(false);
            }
            // The room notice comes once the receiver has taken a good part of the queue. A
            // wait that ends without it fails even if a few bytes would now fit: they left at
            // some unknown time during the wait, and counting them as moving now would let a
            // receiver that takes nothing hold the send for twice the limit.
            const bool timedOut =
                stall.hasExpired() ||
                co_await Writable(socket, room, std::chrono::milliseconds(stall.remainingTime()));
            // A reply that came meanwhile ends the data instead.
            if (timedOut && !replyWaiting(socket)) {
                throw TransferError::engine(
                    QStringLiteral("Write timed out: the peer took no data"));
            }
        } else if (errno != EINTR) {
            const int error = errno;
            throw TransferError(systemSocketErrorText(error, peerAddress, peerPort));
        }
    }
    co_return sent;
}
