#include "single_instance.h"

#include <QCoroLocalSocket>
#include <QCoroTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <coroutine>
#include <memory>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The hand-over is a stream of arguments, each a 32-bit big-endian byte count and its UTF-8
// text, closed by endOfArguments; the running copy answers one byte once it has them all. Only
// a single argument has a limit: the kernel passes none longer than 128 KiB, to which a working
// folder may be prepended.
constexpr quint32 endOfArguments = 0xFFFFFFFF;
constexpr quint32 maxArgumentBytes = 256 * 1024;
constexpr char receivedAnswer = 1;
// A client that falls silent this long before its end does not keep its connection.
constexpr auto clientIdleTimeout = 5s;
// Between two elections, when a running copy went away under a hand-over.
constexpr auto retryPause = 50ms;

const QString socketName = QStringLiteral("skimlane.socket");
const QString lockName = QStringLiteral("skimlane.lock");

bool isPrivateFolder(const QString &path)
{
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0) {
        return false;
    }
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

std::optional<uid_t> peerUser(qintptr descriptor)
{
    const int fd = static_cast<int>(descriptor);
#if defined(SO_PEERCRED)
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) {
        return std::nullopt;
    }
    return credentials.uid;
#else
    uid_t user = 0;
    gid_t group = 0;
    if (::getpeereid(fd, &user, &group) != 0) {
        return std::nullopt;
    }
    return user;
#endif
}

bool isOwnUser(qintptr descriptor)
{
    return peerUser(descriptor) == ::geteuid();
}

std::chrono::milliseconds remaining(const QDeadlineTimer &deadline)
{
    // At least a millisecond: QCoro reads 0 as "at once" and -1 as "for ever".
    return std::chrono::milliseconds(std::max<qint64>(1, deadline.remainingTime()));
}

QByteArray encodeArguments(const QStringList &arguments)
{
    QByteArray message;
    const auto appendCount = [&message](quint32 count) {
        char bytes[4];
        qToBigEndian(count, bytes);
        message.append(bytes, 4);
    };
    for (const QString &argument : arguments) {
        const QByteArray text = argument.toUtf8();
        appendCount(static_cast<quint32>(text.size()));
        message.append(text);
    }
    appendCount(endOfArguments);
    return message;
}

// An exclusive flock on a file of the folder, held as long as the object lives.
class FolderLock {
public:
    explicit FolderLock(const QString &path)
        : _fd(::open(QFile::encodeName(path).constData(),
                     O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600))
    {
    }
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;
    ~FolderLock() { release(); }

    bool isOpen() const { return _fd >= 0; }
    bool tryLock() { return _fd >= 0 && ::flock(_fd, LOCK_EX | LOCK_NB) == 0; }
    void release()
    {
        if (_fd >= 0) {
            ::close(_fd);
            _fd = -1;
        }
    }

private:
    int _fd;
};

// co_await SocketActivity(socket, timeout): resumes when data comes, the connection ends or the
// timeout passes. Tied to the socket: a socket that goes never resumes its waiter.
class SocketActivity {
public:
    SocketActivity(QLocalSocket &socket, std::chrono::milliseconds timeout)
        : _socket(&socket)
        , _timeout(timeout)
    {
    }
    // Moved only before it is awaited, while nothing refers to it yet.
    SocketActivity(SocketActivity &&) = default;
    SocketActivity &operator=(SocketActivity &&) = delete;
    ~SocketActivity() { disconnectAll(); }

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        _handle = handle;
        _timer = std::make_unique<QTimer>();
        _timer->setSingleShot(true);
        const auto wake = [this] { resume(); };
        _connections = {
            QObject::connect(_socket, &QLocalSocket::readyRead, _socket, wake),
            QObject::connect(_socket, &QLocalSocket::disconnected, _socket, wake),
            QObject::connect(_socket, &QLocalSocket::errorOccurred, _socket, wake),
            QObject::connect(_timer.get(), &QTimer::timeout, _socket, wake),
        };
        _timer->start(_timeout);
    }
    void await_resume() const noexcept {}

private:
    void resume()
    {
        // One wake-up only: several signals may come from one event.
        disconnectAll();
        _timer->stop();
        std::exchange(_handle, nullptr).resume();
    }
    void disconnectAll()
    {
        for (const QMetaObject::Connection &connection : _connections) {
            QObject::disconnect(connection);
        }
        _connections.clear();
    }

    QLocalSocket *_socket;
    std::chrono::milliseconds _timeout;
    std::unique_ptr<QTimer> _timer;
    std::vector<QMetaObject::Connection> _connections;
    std::coroutine_handle<> _handle;
};

// The arguments of one client as they stream in.
struct Incoming {
    QStringList arguments;
    std::optional<quint32> pendingBytes;
    bool complete = false;
};

} // namespace

SingleInstance::SingleInstance(QString folder, QObject *parent)
    : QObject(parent)
    , _folder(std::move(folder))
{
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) {
        return runtime;
    }
    // No runtime folder of the user's own (none is set, and the one Qt would make in the shared
    // temporary folder already belongs to someone else): one in the user's cache folder.
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (cache.isEmpty() || !QDir().mkpath(cache)) {
        return {};
    }
    const QString own = QDir(cache).filePath(QStringLiteral("skimlane-runtime"));
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
}

QString SingleInstance::socketPath() const
{
    return QDir(_folder).filePath(socketName);
}

QCoro::Task<SingleInstance::Start> SingleInstance::start(QStringList arguments,
                                                         std::chrono::milliseconds deadlineIn)
{
    if (_folder.isEmpty()) {
        co_return Start::unavailable;
    }
    const QDeadlineTimer deadline(deadlineIn);
    const QByteArray message = encodeArguments(arguments);
    const QString path = socketPath();
    while (true) {
        FolderLock lock(QDir(_folder).filePath(lockName));
        if (!lock.isOpen()) {
            co_return Start::unavailable;
        }
        // Held only around the probe and the listen, so a wait here is short.
        while (!lock.tryLock()) {
            if (deadline.hasExpired()) {
                co_return Start::noAnswer;
            }
            co_await QCoro::sleepFor(10ms);
        }
        QLocalSocket socket;
        socket.connectToServer(path);
        // A refused or missing socket fails at once; only a full queue leaves it connecting.
        if (socket.state() == QLocalSocket::ConnectingState) {
            co_await qCoro(socket).waitForConnected(remaining(deadline));
        }
        if (socket.state() != QLocalSocket::ConnectedState) {
            if (deadline.hasExpired()) {
                co_return Start::noAnswer;
            }
            co_return listen() ? Start::running : Start::unavailable;
        }
        lock.release();
        if (!isOwnUser(socket.socketDescriptor())) {
            socket.abort();
            co_return Start::otherUser;
        }
        socket.write(message);
        while (socket.bytesAvailable() < 1 && socket.state() == QLocalSocket::ConnectedState &&
               !deadline.hasExpired()) {
            co_await SocketActivity(socket, remaining(deadline));
        }
        if (socket.bytesAvailable() > 0 && socket.read(1) == QByteArray(1, receivedAnswer)) {
            co_return Start::handedOver;
        }
        socket.abort();
        if (deadline.hasExpired()) {
            co_return Start::noAnswer;
        }
        // The running copy ended under the hand-over: elect again.
        co_await QCoro::sleepFor(retryPause);
    }
}

bool SingleInstance::listen()
{
    // Under the lock no copy answered: whatever is left there is from one that crashed.
    QLocalServer::removeServer(socketPath());
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(socketPath())) {
        qWarning().noquote() << QStringLiteral("Cannot listen on %1: %2")
                                    .arg(socketPath(), server->errorString());
        return false;
    }
    _server = server.release();
    connect(_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *client = _server->nextPendingConnection()) {
            serveClient(client);
        }
    });
    return true;
}

void SingleInstance::serveClient(QLocalSocket *client)
{
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    if (!isOwnUser(client->socketDescriptor())) {
        client->abort();
        return;
    }
    auto *const idle = new QTimer(client);
    idle->setSingleShot(true);
    idle->setInterval(clientIdleTimeout);
    connect(idle, &QTimer::timeout, client, [client] { client->abort(); });
    idle->start();
    const auto incoming = std::make_shared<Incoming>();
    const auto readArguments = [this, client, idle, incoming] {
        if (incoming->complete) {
            return;
        }
        while (!incoming->complete) {
            if (!incoming->pendingBytes) {
                if (client->bytesAvailable() < 4) {
                    break;
                }
                char bytes[4];
                client->read(bytes, 4);
                const quint32 count = qFromBigEndian<quint32>(bytes);
                if (count == endOfArguments) {
                    incoming->complete = true;
                    break;
                }
                if (count > maxArgumentBytes) {
                    client->abort();
                    return;
                }
                incoming->pendingBytes = count;
            }
            if (client->bytesAvailable() < *incoming->pendingBytes) {
                break;
            }
            incoming->arguments.append(QString::fromUtf8(client->read(*incoming->pendingBytes)));
            incoming->pendingBytes.reset();
        }
        if (!incoming->complete) {
            idle->start();
            return;
        }
        idle->stop();
        client->write(QByteArray(1, receivedAnswer));
        client->flush();
        client->disconnectFromServer();
        Q_EMIT argumentsReceived(std::exchange(incoming->arguments, {}));
    };
    connect(client, &QLocalSocket::readyRead, client, readArguments);
    // What came with the connection itself.
    readArguments();
}
