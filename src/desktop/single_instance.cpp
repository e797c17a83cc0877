#include "single_instance.h"

#include <QCoroLocalSocket>
#include <QDataStream>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

namespace {

// A message is a 32-bit length and a QDataStream of the argument list; the answer one byte.
constexpr qint64 maxMessageBytes = 1024 * 1024;
constexpr char receivedAnswer = 1;
constexpr std::chrono::seconds clientTimeout{5};

QByteArray encodeArguments(const QStringList &arguments)
{
    QByteArray payload;
    QDataStream payloadStream(&payload, QIODevice::WriteOnly);
    payloadStream << arguments;
    QByteArray message;
    QDataStream messageStream(&message, QIODevice::WriteOnly);
    messageStream << static_cast<quint32>(payload.size());
    return message + payload;
}

} // namespace

SingleInstance::SingleInstance(QString serverName, QObject *parent)
    : QObject(parent)
    , _serverName(std::move(serverName))
{
}

QString SingleInstance::defaultServerName()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    const QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    return QDir(folder).filePath(QStringLiteral("skimlane-%1.socket").arg(user));
}

QCoro::Task<bool> SingleInstance::handOver(QStringList arguments, std::chrono::milliseconds timeout)
{
    QLocalSocket socket;
    socket.connectToServer(_serverName);
    if (!co_await qCoro(socket).waitForConnected(timeout)) {
        co_return false;
    }
    socket.write(encodeArguments(arguments));
    // Only an answer says that the running copy took them; a hung one would lose them.
    while (socket.bytesAvailable() < 1) {
        if (!co_await qCoro(socket).waitForReadyRead(timeout)) {
            co_return false;
        }
    }
    co_return socket.read(1) == QByteArray(1, receivedAnswer);
}

bool SingleInstance::listen()
{
    // Taken by a copy that runs, or left by one that crashed: only the latter is replaced (Qt
    // would replace either).
    QLocalSocket probe;
    probe.connectToServer(_serverName);
    if (probe.waitForConnected(1000)) {
        return false;
    }
    QLocalServer::removeServer(_serverName);
    auto server = std::make_unique<QLocalServer>(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(_serverName)) {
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
    // A client that never finishes its message does not keep its socket.
    QTimer::singleShot(clientTimeout, client, [client] { client->abort(); });
    connect(client, &QLocalSocket::readyRead, client, [this, client] {
        if (client->bytesAvailable() < 4) {
            return;
        }
        quint32 size = 0;
        QDataStream sizeStream(client->peek(4));
        sizeStream >> size;
        if (size > maxMessageBytes) {
            client->abort();
            return;
        }
        if (client->bytesAvailable() < 4 + qint64(size)) {
            return;
        }
        client->skip(4);
        QStringList arguments;
        QDataStream stream(client->read(size));
        stream >> arguments;
        if (stream.status() != QDataStream::Ok) {
            client->abort();
            return;
        }
        client->write(QByteArray(1, receivedAnswer));
        client->flush();
        client->disconnectFromServer();
        Q_EMIT argumentsReceived(arguments);
    });
}
