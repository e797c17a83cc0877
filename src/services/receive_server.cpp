#include "receive_server.h"

#include "chunk_consumer.h"
#include "control_characters.h"
#include "free_space.h"
#include "history_rows.h"
#include "io_wait.h"
#include "progress_pacer.h"
#include "received_file.h"
#include "request_decisions.h"
#include "request_event.h"
#include "request_reading.h"
#include "socket_flush.h"
#include "transfer_errors.h"
#include "transfer_store.h"
#include "utils/file_names.h"
#include "wire_protocol.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#if defined(Q_OS_UNIX)
#include <sys/resource.h>
#include <sys/socket.h>
#endif

using namespace WireProtocol;
using namespace RequestReading;

namespace {

constexpr qint64 dataReadSize = 65536;
// Bounds what Qt buffers ahead of us (for the file data too, except on Linux); the network
// waits while it is full. A few reads' worth keeps the bytes in the processor's cache on their
// way to the file (a megabyte made whole transfers markedly slower); much less makes every
// read wait for the network.
constexpr qint64 socketReadBuffer = 256 * 1024;
// Reads that find data waiting complete without suspending, so a fast sender could keep the
// event loop to this connection for the whole file: the window would not draw meanwhile. After
// this long without a wait, the loop gets a turn (well within a 16 ms frame).
constexpr qint64 maxBusyMs = 4;
// After accepting failed for lack of descriptors, trying again at once would only fail again.
constexpr std::chrono::milliseconds acceptPause{200};
// How long a refused sender's data is still read (and dropped) after the refusal, so that the
// close does not reset the connection before the sender has read why.
constexpr std::chrono::milliseconds refusalLinger{2000};

QString seconds(std::chrono::milliseconds duration)
{
    return QString::number(std::chrono::duration<double>(duration).count());
}

// Every connection holds a descriptor: use all the system lets this process have. Answers the
// limit now in force, or -1 when unknown.
qint64 raiseDescriptorLimit()
{
#if defined(Q_OS_UNIX)
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        return -1;
    }
    if (limit.rlim_cur < limit.rlim_max) {
        const rlim_t before = limit.rlim_cur;
        limit.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
            limit.rlim_cur = before;
        }
    }
    return limit.rlim_cur == RLIM_INFINITY ? -1 : static_cast<qint64>(limit.rlim_cur);
#else
    return -1;
#endif
}

// Tells the sender why its data is not wanted (one reply byte, then the end of our side), and
// reads and drops what it still sends until it closes or linger has passed. Never throws.
QCoro::Task<> refuseData(QTcpSocket *connection, char reply, std::chrono::milliseconds linger)
{
    const QDeadlineTimer deadline(linger);
    try {
        connection->write(&reply, 1);
        co_await drainSocket(connection, 0, linger);
    } catch (const TransferError &) {
        co_return;
    }
#if defined(Q_OS_UNIX)
    ::shutdown(static_cast<int>(connection->socketDescriptor()), SHUT_WR);
#endif
    while (connection->state() == QAbstractSocket::ConnectedState && !deadline.hasExpired()) {
        connection->skip(connection->bytesAvailable());
        co_await IoActivity(connection, std::chrono::milliseconds(deadline.remainingTime()));
    }
}

} // namespace

ReceiveServer::ReceiveServer(TransferServiceConfig config, RequestDecisions &decisions,
                             std::function<TransferStore &()> store, QObject *parent)
    : QObject(parent)
    , _config(std::move(config))
    , _decisions(decisions)
    , _store(std::move(store))
{
}

bool ReceiveServer::start(const QString &folder)
{
    if (_server) {
        return true;
    }
    _pendingConnections =
        PendingConnections(PendingConnections::totalBoundFor(raiseDescriptorLimit()));
    auto server = std::make_unique<QTcpServer>(this);
    const QHostAddress address = _config.listenAddress.isEmpty()
                                     ? QHostAddress(QHostAddress::AnyIPv4)
                                     : QHostAddress(_config.listenAddress);
    if (!server->listen(address, _config.transferPort)) {
        const QString error = server->errorString();
        qInfo().noquote() << QLatin1String("Failed to start desktop server: ") + error;
        Q_EMIT happened({.status = TransferStatus::serverStopped,
                         .direction = TransferDirection::receive,
                         .message = QLatin1String("Server failed to start: ") + error});
        return false;
    }
    _server = server.release();
    _folder = folder;
    Q_EMIT happened({.status = TransferStatus::serverStarted,
                     .direction = TransferDirection::receive,
                     .message = QStringLiteral("Listening on port %1").arg(_config.transferPort)});
    connect(_server, &QTcpServer::newConnection, this, &ReceiveServer::acceptConnections);
    connect(_server, &QTcpServer::acceptError, this, [this] {
        // Out of descriptors, most likely: pause instead of failing again on every turn of the
        // loop, then take up the queue where it stopped.
        _server->pauseAccepting();
        QTimer::singleShot(acceptPause, _server,
                           [server = _server.data()] { server->resumeAccepting(); });
    });
    return true;
}

void ReceiveServer::acceptConnections()
{
    while (QTcpSocket *connection = _server->nextPendingConnection()) {
        const quint64 id = _nextConnectionId++;
        const PendingConnections::Admission admission =
            _pendingConnections.admit(id, connection->peerAddress().toIPv4Address());
        if (!admission.admitted) {
            // Closed at once, so that its descriptor is free again.
            connection->abort();
            connection->deleteLater();
            continue;
        }
        if (admission.evicted) {
            // Its handler wakes to a closed connection and ends as after any early end.
            if (const QPointer<QTcpSocket> oldest =
                    _undecidedConnections.take(*admission.evicted)) {
                oldest->abort();
            }
        }
        _undecidedConnections.insert(id, connection);
        handle(connection, id);
    }
}

bool ReceiveServer::cancelReceive()
{
    // Also between two files of a batch, when nothing flows: the next one is asked again.
    _decisions.forgetAcceptedBatch();
    // Aborting may run a handler to its end right here, and it leaves the table as it goes.
    const QHash<quint64, QPointer<QTcpSocket>> receiving = _acceptedReceives;
    bool any = false;
    for (auto it = receiving.cbegin(); it != receiving.cend(); ++it) {
        if (it.value()) {
            _cancelledReceives.insert(it.key());
            it.value()->abort();
            any = true;
        }
    }
    return any;
}

QCoro::Task<> ReceiveServer::handle(QTcpSocket *connection, quint64 connectionId)
{
    const quint32 peer = connection->peerAddress().toIPv4Address();
    const RequestId requestId(connectionId);
    // Accepted: this connection's events are a receive the screens follow.
    bool holdsBusy = false;
    _openConnections.append(connection);
    const auto release = qScopeGuard([&] {
        _pendingConnections.release(connectionId);
        _undecidedConnections.remove(connectionId);
        _acceptedReceives.remove(connectionId);
        _cancelledReceives.remove(connectionId);
        if (holdsBusy) {
            _decisions.transferEnded();
        }
        _openConnections.removeAll(connection);
    });
    // Refused by this side (busy, rejected, unanswered): no transfer failed, so no error event.
    bool refused = false;
    const auto decided = [&](int answer) {
        if (answer != Answer::accepted) {
            throw TransferError::engine(
                QStringLiteral("Connection request handshake status: %1").arg(answer));
        }
        _acceptedReceives.insert(connectionId, connection);
    };
    connection->setReadBufferSize(socketReadBuffer);
    ChunkConsumer consumer(connection, _config.stallTimeout);
    consumer.setDeadline(
        QDeadlineTimer(_config.requestTimeout),
        QStringLiteral("Connection timed out: the request did not arrive within %1 seconds")
            .arg(seconds(_config.requestTimeout)));
    // From the decision on, a sender that trickles its data cannot hold the receiver either.
    const auto restartDataFloor = [&] {
        consumer.setDeadline(QDeadlineTimer(_config.dataFloorWindow),
                             QStringLiteral("Connection timed out: less than %1 KiB arrived in "
                                            "%2 seconds")
                                 .arg(TransferServiceConfig::dataFloorBytes / 1024)
                                 .arg(seconds(_config.dataFloorWindow)));
    };
    ReceivedFile file;
    QString saveDirectory;
    bool completed = false;
    BatchInfo batch;
    QString senderName;
    // For the history row of a transfer that fails.
    QString receivedName;
    qint64 fileSize = 0;
    try {
        const FirstFlight request = co_await readFirstFlight(consumer);
        // A whole request: no longer one of the silent connections a flood may push out. The
        // request that waits for the user is never dropped to make room.
        _pendingConnections.release(connectionId);
        _undecidedConnections.remove(connectionId);
        RequestDecisions::Decision decision{Answer::rejected};
        if (!request.legacy) {
            batch = request.header.batch;
            senderName = request.header.senderName;
            Q_EMIT happened(RequestEvents::encode(
                {.kind = RequestEvents::Kind::arrived, .request = requestId, .batch = batch}));
            decision = co_await _decisions.decide(peer, request.header.senderName, batch,
                                                  connection, requestId, _folder);
        } else {
            receivedName = request.legacyName;
            senderName = QHostAddress(peer).toString();
            decision = co_await _decisions.decideUnnamed(peer, connection, requestId, _folder);
        }
        const int answer = decision.answer;
        holdsBusy = answer == Answer::accepted;
        refused = !holdsBusy;
        // The folder of the moment of the answer: one chosen while the user was asked counts.
        saveDirectory = _folder;
        if (holdsBusy && !decision.folderChecked) {
            if (const QString problem = ReceivedFile::creationProblem(saveDirectory);
                !problem.isEmpty()) {
                // Accepted, but nothing can be stored: refused on the wire, told on screen.
                if (!request.legacy) {
                    connection->write(QByteArray(1, static_cast<char>(Answer::rejected)));
                    co_await drainSocket(connection, 0, _config.stallTimeout);
                }
                throw TransferError::engine(problem);
            }
        }
        if (!request.legacy) {
            connection->write(QByteArray(1, static_cast<char>(answer)));
            co_await drainSocket(connection, 0, _config.stallTimeout);
        }
        decided(answer);
        restartDataFloor();
        if (!request.legacy) {
            receivedName = co_await readName(consumer);
        }

        const qint64 size = co_await readSize(consumer);
        fileSize = size;
        // Refused before a byte is written, rather than filling the disk for everyone.
        if (const QString shortfall = FreeSpace::shortfall(saveDirectory, size);
            !shortfall.isEmpty()) {
            co_await refuseData(connection, noRoom, refusalLinger);
            throw TransferError::engine(shortfall);
        }
        const QStringList parts = FileNames::cleanReceivedPath(receivedName);
        const QString folder = _receivedFolders.place(
            saveDirectory, parts.mid(0, parts.size() - 1),
            batch.batchId.isEmpty()
                ? QString()
                : QStringLiteral("%1|%2|%3").arg(peer).arg(senderName, batch.batchId));
        file.open(folder.isEmpty() ? saveDirectory : saveDirectory + QLatin1Char('/') + folder,
                  parts.last());
        // Where it is in the received-files folder, as the screens show it.
        const auto shownName = [&] {
            return folder.isEmpty() ? file.storedName()
                                    : folder + QLatin1Char('/') + file.storedName();
        };
        const auto progressEvent = [&](double progress, double speed, QString message = {}) {
            return TransferEvent{.status = TransferStatus::transferring,
                                 .direction = TransferDirection::receive,
                                 .progress = progress,
                                 .speed = speed,
                                 .fileName = shownName(),
                                 .fileSize = size,
                                 .message = std::move(message),
                                 .batchId = batch.batchId,
                                 .batchCount = batch.batchCount,
                                 .currentIndex = batch.currentIndex,
                                 .request = requestId,
                                 .accepted = true};
        };
        Q_EMIT happened(progressEvent(0.0, 0.0));
        ProgressPacer pacer(size, _config.stallNotice, connection,
                            [&](qint64 done, double speed, bool stalled) {
                                Q_EMIT happened(progressEvent(
                                    size > 0 ? static_cast<double>(done) /
                                                   static_cast<double>(size)
                                             : 0.0,
                                    speed,
                                    stalled ? QString(transferStalledMessage) : QString()));
                            });

        qint64 received = 0;
        qint64 floorMark = 0;
#if defined(Q_OS_LINUX)
        // Qt then takes in a single byte when data arrives, and the rest goes straight from the
        // connection into the file's buffer instead of through Qt's.
        connection->setReadBufferSize(1);
#endif
        QElapsedTimer busy;
        busy.start();
        while (received < size) {
            if (busy.elapsed() >= maxBusyMs) {
                // Tied to the connection like every other wait here: a shutdown that drops it
                // wakes this too.
                co_await IoActivity(connection, std::chrono::milliseconds(0));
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
            if (received - floorMark >= TransferServiceConfig::dataFloorBytes) {
                floorMark = received;
                restartDataFloor();
            }
            pacer.moved(received);
        }
        pacer.stop();

        // Whole and on disk before the sender hears so: it may delete its copy on this byte.
        const QString storedPath = file.commit();
        // Recorded before the sender hears of it: ours from now on, to list and to delete (the
        // row reaches the file with the next ones, within a moment).
        _store().recordReceivedSoon({.time = QDateTime::currentDateTimeUtc(),
                                     .peerName = senderName,
                                     .peerAddress = QHostAddress(peer).toString(),
                                     .batchId = batch.batchId,
                                     .fileName = shownName(),
                                     .path = storedPath,
                                     .identity = file.identity()});
        // Stored whole: too late to cancel, the sender is owed its confirmation.
        _acceptedReceives.remove(connectionId);
        _decisions.batchFileEnded(peer, batch, true);
        // Free for the batch's next file before the sender hears that this one is stored: it
        // asks at once.
        holdsBusy = false;
        _decisions.transferEnded();
        connection->write(QByteArray(1, saveConfirmation));
        co_await drainSocket(connection, 0, _config.stallTimeout);
        completed = true;
        Q_EMIT happened({.status = TransferStatus::completed,
                         .direction = TransferDirection::receive,
                         .progress = 1.0,
                         .fileName = shownName(),
                         .fileSize = size,
                         .message = storedPath,
                         .batchId = batch.batchId,
                         .batchCount = batch.batchCount,
                         .currentIndex = batch.currentIndex,
                         .request = requestId,
                         .accepted = true});
    } catch (const TransferError &error) {
        qInfo().noquote() << QLatin1String("Desktop receive error: ") +
                                 ControlCharacters::escaped(error.text());
        if (holdsBusy && !completed) {
            _decisions.batchFileEnded(peer, batch, false);
            const QString name = !file.storedName().isEmpty() ? file.storedName()
                                 : receivedName.isEmpty()
                                     ? QString()
                                     : FileNames::cleanReceivedName(receivedName);
            _store().recordSoon(HistoryRows::receiveFailed(
                senderName, QHostAddress(peer).toString(), batch, name, fileSize, error.text(),
                _cancelledReceives.contains(connectionId)));
        }
        if (!completed && !refused && isRunning()) {
            const bool cancelled = _cancelledReceives.contains(connectionId);
            const bool endOfData = dynamic_cast<const EOFException *>(&error) != nullptr;
            // The batch tells the screens whose failure it is.
            Q_EMIT happened({.status = TransferStatus::error,
                             .direction = TransferDirection::receive,
                             .message = cancelled   ? QString(receiveCancelledMessage)
                                        : endOfData ? QStringLiteral("error_unexpected_eof")
                                                    : error.text(),
                             .batchId = batch.batchId,
                             .batchCount = batch.batchCount,
                             .currentIndex = batch.currentIndex,
                             .request = requestId,
                             .accepted = holdsBusy});
        }
    }
    connection->close();
    connection->deleteLater();
}
