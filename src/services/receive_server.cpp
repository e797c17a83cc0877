// The receiving side of the transfer protocol: listening, deciding, storing.
#include "chunk_consumer.h"
#include "handshake_decision.h"
#include "received_file.h"
#include "socket_flush.h"
#include "transfer_errors.h"
#include "transfer_service.h"
#include "utils/file_names.h"
#include "wire_protocol.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

using namespace WireProtocol;

namespace {

constexpr qint64 dataReadSize = 65536;
// Bounds what Qt buffers ahead of us (for the file data too, except on Linux); the network
// waits while it is full. A few reads' worth keeps the bytes in the processor's cache on their
// way to the file (a megabyte made whole transfers markedly slower); much less makes every
// read wait for the network.
constexpr qint64 socketReadBuffer = 256 * 1024;
constexpr qint64 progressIntervalMs = 100;
// Reads that find data waiting complete without suspending, so a fast sender could keep the
// event loop to this connection for the whole file: the window would not draw meanwhile. After
// this long without a wait, the loop gets a turn (well within a 16 ms frame).
constexpr qint64 maxBusyMs = 4;

QString decodeText(const QByteArray &bytes)
{
    if (auto text = decodeUtf8(bytes)) {
        return *std::move(text);
    }
    throw TransferError(QStringLiteral("FormatException: Invalid UTF-8 in received text"));
}

QCoro::Task<qint32> readInt32(ChunkConsumer &consumer)
{
    co_return decodeInt32(co_await consumer.readExactBytes(4));
}

} // namespace

bool TransferService::startServer(const QString &saveDirectory)
{
    if (_serverSocket) {
        return true;
    }
    auto server = std::make_unique<QTcpServer>(this);
    if (!server->listen(QHostAddress::AnyIPv4, _config.transferPort)) {
        const QString error = server->errorString();
        qInfo().noquote() << QLatin1String("Failed to start desktop server: ") + error;
        emitEvent({.status = TransferStatus::serverStopped,
                   .direction = TransferDirection::receive,
                   .message = QLatin1String("Server failed to start: ") + error});
        return false;
    }
    _serverSocket = server.release();
    emitEvent({.status = TransferStatus::serverStarted,
               .direction = TransferDirection::receive,
               .message = QStringLiteral("Listening on port %1").arg(_config.transferPort)});
    _startDesktopUdpBroadcast();
    connect(_serverSocket, &QTcpServer::newConnection, this, [this, saveDirectory] {
        while (QTcpSocket *connection = _serverSocket->nextPendingConnection()) {
            _handleDesktopIncomingConnection(connection, saveDirectory);
        }
    });
    return true;
}

void TransferService::respondToHandshake(bool accept)
{
    if (_pendingHandshake) {
        _pendingHandshake->complete(accept ? Answer::accepted : Answer::rejected);
    }
}

void TransferService::releaseBusy(quint64 connectionId)
{
    if (_busyConnection == connectionId) {
        _busyConnection = 0;
    }
}

QCoro::Task<> TransferService::_handleDesktopIncomingConnection(QTcpSocket *connection,
                                                                QString saveDirectory)
{
    const quint64 connectionId = _nextConnectionId++;
    connection->setReadBufferSize(socketReadBuffer);
    ChunkConsumer consumer(connection, _config.stallTimeout);
    ReceivedFile file;
    bool completed = false;
    BatchInfo batch;
    try {
        const qint32 firstWord = co_await readInt32(consumer);
        QString receivedName;
        if (firstWord == handshakeMarker) {
            const qint32 commandType = co_await readInt32(consumer);
            if (commandType != commandTypeSendFile) {
                throw TransferError::engine(
                    QStringLiteral("Invalid handshake command type: %1").arg(commandType));
            }
            const qint32 headerLength = co_await readInt32(consumer);
            if (headerLength > maxHeaderLength) {
                throw TransferError::engine(
                    QStringLiteral("Invalid header length: %1").arg(headerLength));
            }
            const SenderHeader header =
                parseSenderHeader(decodeText(co_await consumer.readExactBytes(headerLength)));
            batch = header.batch;
            emitEvent({.status = TransferStatus::connecting,
                       .direction = TransferDirection::receive,
                       .batchId = batch.batchId,
                       .batchCount = batch.batchCount,
                       .currentIndex = batch.currentIndex});
            const int answer =
                co_await _performDesktopHandshake(header.senderName, batch.batchCount,
                                                  batch.batchId, batch.currentIndex, connectionId);
            connection->write(QByteArray(1, static_cast<char>(answer)));
            co_await drainSocket(connection, 0, _config.stallTimeout);
            if (answer != Answer::accepted) {
                throw TransferError::engine(
                    QStringLiteral("Connection request handshake status: %1").arg(answer));
            }
            const qint32 nameLength = co_await readInt32(consumer);
            if (nameLength > maxNameLength) {
                throw TransferError::engine(
                    QStringLiteral("Invalid filename length: %1").arg(nameLength));
            }
            receivedName = decodeText(co_await consumer.readExactBytes(nameLength));
        } else {
            if (firstWord <= 0 || firstWord > maxLegacyNameLength) {
                throw TransferError::engine(
                    QStringLiteral("Invalid filename length: %1").arg(firstWord));
            }
            receivedName = decodeText(co_await consumer.readExactBytes(firstWord));
            const QString senderAddress =
                QHostAddress(connection->peerAddress().toIPv4Address()).toString();
            const int answer =
                co_await _performDesktopHandshake(senderAddress, 1, QString(), 1, connectionId);
            if (answer != Answer::accepted) {
                throw TransferError::engine(
                    QStringLiteral("Connection request handshake status: %1").arg(answer));
            }
        }

        const qint64 size = decodeInt64(co_await consumer.readExactBytes(8));
        if (size < 0) {
            throw TransferError::engine(QStringLiteral("Invalid file size: %1").arg(size));
        }
        file.open(saveDirectory, FileNames::cleanReceivedName(receivedName));
        const auto progressEvent = [&](double progress, double speed) {
            return TransferEvent{.status = TransferStatus::transferring,
                                 .direction = TransferDirection::receive,
                                 .progress = progress,
                                 .speed = speed,
                                 .fileName = file.storedName(),
                                 .fileSize = size,
                                 .batchId = batch.batchId,
                                 .batchCount = batch.batchCount,
                                 .currentIndex = batch.currentIndex};
        };
        emitEvent(progressEvent(0.0, 0.0));

        QElapsedTimer clock;
        clock.start();
        qint64 lastProgressMs = 0;
        qint64 received = 0;
#if defined(Q_OS_LINUX)
        // Qt then takes in a single byte when data arrives, and the rest goes straight from the
        // connection into the file's buffer instead of through Qt's.
        connection->setReadBufferSize(1);
#endif
        QElapsedTimer busy;
        busy.start();
        while (received < size) {
            if (busy.elapsed() >= maxBusyMs) {
                co_await QCoro::sleepFor(std::chrono::milliseconds(0));
                busy.restart();
            }
#if defined(Q_OS_LINUX)
            const std::span<char> room = file.room(std::min(size - received, dataReadSize));
            // What arrived reaches the file before any wait for more.
            const qint64 got = co_await consumer.readSomeInto(room.data(), room.size(),
                                                              [&file] { file.writeBuffered(); });
            file.append(got);
#else
            const QByteArray chunk =
                co_await consumer.readExactBytes(std::min(size - received, dataReadSize));
            file.write(chunk);
            const qint64 got = chunk.size();
#endif
            received += got;
            const qint64 nowMs = clock.elapsed();
            if (nowMs - lastProgressMs > progressIntervalMs || received == size) {
                const double elapsed = static_cast<double>(nowMs) / 1000.0;
                const double speed = elapsed > 0 ? static_cast<double>(received) / elapsed : 0.0;
                emitEvent(progressEvent(static_cast<double>(received) / static_cast<double>(size),
                                        speed));
                lastProgressMs = nowMs;
            }
        }

        // Whole and on disk before the sender hears so: it may delete its copy on this byte.
        const QString storedPath = file.commit();
        connection->write(QByteArray(1, saveConfirmation));
        co_await drainSocket(connection, 0, _config.stallTimeout);
        completed = true;
        emitEvent({.status = TransferStatus::completed,
                   .direction = TransferDirection::receive,
                   .progress = 1.0,
                   .fileName = file.storedName(),
                   .fileSize = size,
                   .message = storedPath,
                   .batchId = batch.batchId,
                   .batchCount = batch.batchCount,
                   .currentIndex = batch.currentIndex});
    } catch (const TransferError &error) {
        qInfo().noquote() << QLatin1String("Desktop receive error: ") + error.text();
        if (!completed && isServerRunning()) {
            const bool endOfData = dynamic_cast<const EOFException *>(&error) != nullptr;
            emitEvent(
                {.status = TransferStatus::error,
                 .direction = TransferDirection::receive,
                 .message = endOfData ? QStringLiteral("error_unexpected_eof") : error.text()});
        }
    }
    releaseBusy(connectionId);
    connection->close();
    connection->deleteLater();
}

QCoro::Task<int> TransferService::_performDesktopHandshake(QString senderName, int batchCount,
                                                           QString batchId, int currentIndex,
                                                           quint64 connectionId)
{
    const auto connectingEvent = [&](const QString &message) {
        return TransferEvent{.status = TransferStatus::connecting,
                             .direction = TransferDirection::receive,
                             .fileName = senderName,
                             .message = message,
                             .batchId = batchId,
                             .batchCount = batchCount,
                             .currentIndex = currentIndex};
    };
    if (_busyConnection != 0) {
        co_return Answer::busy;
    }
    if (alwaysAcceptTransfers()) {
        _busyConnection = connectionId;
        emitEvent(connectingEvent(QStringLiteral("AUTO_ACCEPTED")));
        co_return Answer::accepted;
    }

    // A newer request takes the slot; this one then can only time out.
    const QPointer<HandshakeDecision> decision = new HandshakeDecision(this);
    _pendingHandshake = decision;
    emitEvent(connectingEvent(QStringLiteral("CONNECT_REQUEST")));
    co_await qCoro(decision.data(), &HandshakeDecision::decided, _config.decisionTimeout);

    const int answer = decision->answer().value_or(Answer::rejected);
    if (_pendingHandshake == decision) {
        _pendingHandshake.clear();
    }
    decision->deleteLater();
    // Another request may have been accepted meanwhile; the first accepted one holds the receiver.
    if (answer == Answer::accepted && _busyConnection == 0) {
        _busyConnection = connectionId;
    }
    co_return answer;
}
