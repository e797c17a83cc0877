#include "file_sender.h"

#include "chunk_consumer.h"
#include "file_send.h"
#include "history_rows.h"
#include "io_wait.h"
#include "progress_pacer.h"
#include "socket_error_text.h"
#include "socket_flush.h"
#include "transfer_errors.h"
#include "transfer_store.h"
#include "wire_protocol.h"
#if defined(Q_OS_LINUX)
#include "file_streaming.h"
#else
#include "send_buffering.h"
#endif

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTcpSocket>

#include <sys/socket.h>

using namespace WireProtocol;
#if !defined(Q_OS_LINUX)
using namespace SendBuffering;
#endif

namespace {

constexpr QLatin1String sendCancelledText{"Send cancelled before the connection was made"};
constexpr std::chrono::milliseconds noTimeLimit{-1};

// Where a failed connection's text says it was going.
struct Target {
    QString address;
    quint16 port;
};

void requireConnected(const QTcpSocket &socket, const Target &target)
{
    if (socket.state() != QAbstractSocket::ConnectedState) {
        throw TransferError(
            socketErrorText(socket.error(), socket.errorString(), target.address, target.port));
    }
}

void queue(QTcpSocket &socket, const QByteArray &bytes, const Target &target)
{
    requireConnected(socket, target);
    if (socket.write(bytes) != bytes.size()) {
        throw TransferError(
            socketErrorText(socket.error(), socket.errorString(), target.address, target.port));
    }
}

// A failed connection drops its queue, so the drain alone cannot tell failure from success.
QCoro::Task<> flush(QTcpSocket *socket, qint64 maxPending, std::chrono::milliseconds stallTimeout,
                    Target target)
{
    co_await drainSocket(socket, maxPending, stallTimeout);
    requireConnected(*socket, target);
}

QCoro::Task<> connectTo(QTcpSocket *socket, Target target)
{
    socket->connectToHost(target.address, target.port);
    while (socket->state() != QAbstractSocket::ConnectedState &&
           socket->state() != QAbstractSocket::UnconnectedState) {
        // The system's own connect time-out bounds this wait.
        co_await IoActivity(socket, noTimeLimit);
    }
    requireConnected(*socket, target);
}

// Waits for a byte to read or for the end of the connection; answers false when the limit
// passes first.
QCoro::Task<bool> readableWithin(QTcpSocket *socket, std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    while (socket->bytesAvailable() == 0 && socket->state() == QAbstractSocket::ConnectedState) {
        if (deadline.hasExpired()) {
            co_return false;
        }
        co_await IoActivity(socket, std::chrono::milliseconds(deadline.remainingTime()));
    }
    co_return true;
}

QCoro::Task<> closeGracefully(QTcpSocket *socket, std::chrono::milliseconds limit)
{
    socket->disconnectFromHost();
    const QDeadlineTimer deadline(limit);
    while (socket->state() != QAbstractSocket::UnconnectedState && !deadline.hasExpired()) {
        co_await IoActivity(socket, std::chrono::milliseconds(deadline.remainingTime()));
    }
}

TransferError fileError(const QFile &file, const QString &what)
{
    return TransferError(QStringLiteral("FileSystemException: %1, path = '%2' (%3)")
                             .arg(what, file.fileName(), file.errorString()));
}

TransferError answerError(char answer)
{
    switch (answer) {
    case 2:
        return TransferError::engine(
            QStringLiteral("Connection request was rejected by the target device."));
    case 3:
        return TransferError::engine(
            QStringLiteral("Target device is busy connected to another device."));
    default:
        return TransferError::engine(QStringLiteral("Unknown handshake response: %1")
                                         .arg(static_cast<int>(static_cast<quint8>(answer))));
    }
}

// What the receiver said in place of the save confirmation.
TransferError confirmationError(char reply)
{
    if (reply == noRoom) {
        return TransferError::engine(
            QStringLiteral("The receiver does not have enough free space for this file."));
    }
    return TransferError(QStringLiteral("SocketException: Receiver did not confirm file save."));
}

} // namespace

FileSender::FileSender(TransferServiceConfig config, std::function<QString()> deviceName,
                       std::function<TransferStore &()> store, QObject *parent)
    : QObject(parent)
    , _config(std::move(config))
    , _deviceName(std::move(deviceName))
    , _store(std::move(store))
{
}

void FileSender::send(const QString &filePath, const QString &targetAddress, const BatchInfo &batch,
                      const QString &wireName, FileSend *send)
{
    run(filePath, targetAddress, batch, wireName, send);
}

void FileSender::cancelAll()
{
    const QList<QPointer<QTcpSocket>> sockets = _activeSendSockets;
    for (const QPointer<QTcpSocket> &socket : sockets) {
        if (!socket) {
            continue;
        }
        if (socket->state() == QAbstractSocket::ConnectedState) {
            // Closed for writing only: the receiver sees the end of the data and closes in
            // return, and the send fails at its next read or write with its own error.
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
            _cancelledSends.insert(socket);
        } else {
            // Still connecting: the receiver has heard nothing, so the attempt just ends. On
            // the next turn of the loop, as its end resumes the send, which must not run
            // inside the caller's cancel.
            _cancelledConnects.insert(socket);
            QMetaObject::invokeMethod(socket, &QAbstractSocket::abort, Qt::QueuedConnection);
        }
    }
    _activeSendSockets.clear();
}

QCoro::Task<> FileSender::run(QString filePath, QString targetAddress, BatchInfo batch,
                              QString wireName, QPointer<FileSend> send)
{
    const QString fileName = wireName.isEmpty() ? fileNameFromPath(filePath) : wireName;
    const auto event = [&](TransferStatus status, qint64 fileSize = 0, double progress = 0.0,
                           double speed = 0.0, const QString &message = {}) {
        return TransferEvent{.status = status,
                             .direction = TransferDirection::send,
                             .progress = progress,
                             .speed = speed,
                             .fileName = fileName,
                             .fileSize = fileSize,
                             .message = message,
                             .batchId = batch.batchId,
                             .batchCount = batch.batchCount,
                             .currentIndex = batch.currentIndex};
    };
    // To the send's owner while it holds the send, then to everyone: whoever follows the
    // broadcast finds the owner has taken the event in already.
    const auto report = [this, &send](const TransferEvent &sendEvent) {
        if (send) {
            send->report(sendEvent);
        }
        Q_EMIT happened(sendEvent);
    };
    report(event(TransferStatus::connecting));

    const Target target{targetAddress, _config.transferPort};
    // Owned here, so that a waiting send never outlives the engine.
    QTcpSocket *const socket = new QTcpSocket(this);
    // Qt reads ahead whatever the peer sends; only two single bytes are ever expected.
    socket->setReadBufferSize(1);
    _openConnections.append(socket);
    const auto release = qScopeGuard([this, socket] {
        _openConnections.removeAll(socket);
        _activeSendSockets.removeAll(socket);
        _cancelledConnects.remove(socket);
        _cancelledSends.remove(socket);
        socket->abort();
        socket->deleteLater();
    });
    // Cancellable from here on, the connection attempt included.
    _activeSendSockets.append(socket);
    try {
        co_await connectTo(socket, target);
        if (_cancelledConnects.contains(socket)) {
            // Connected before the cancel's own end came: nothing was sent, so nothing is owed.
            throw TransferError::engine(sendCancelledText);
        }
        // Every write here is a whole message or a large chunk: holding small segments back
        // for the peer's delayed acknowledgement would only add its delay to each file.
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);

        QFile file(filePath);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            throw fileError(file, QStringLiteral("Cannot open file"));
        }
        const qint64 size = file.size();

        queue(*socket, buildFirstFlight(buildSenderHeader(_deviceName(), batch)), target);
        co_await flush(socket, 0, _config.stallTimeout, target);
        // The receiver decides within its own limit; a receiver that never answers must not hold
        // the send for ever.
        ChunkConsumer replies(socket, noTimeLimit);
        replies.setDeadline(QDeadlineTimer(_config.answerTimeout),
                            QStringLiteral("Connection timed out: no answer to the request "
                                           "within %1 seconds")
                                .arg(std::chrono::duration<double>(_config.answerTimeout).count()));
        const char answer = (co_await replies.readExactBytes(1)).at(0);
        replies.setDeadline(QDeadlineTimer(QDeadlineTimer::Forever), {});
        if (answer != Answer::accepted) {
            throw answerError(answer);
        }

        queue(*socket, buildFileDescriptor(fileName, size), target);
        co_await flush(socket, 0, _config.stallTimeout, target);
        report(event(TransferStatus::transferring, size));

        // Counts what the kernel took. Still running while the confirmation is awaited: a
        // receiver that holds the data unread is waited for as visibly as one that takes none.
        ProgressPacer pacer(size, _config.stallNotice, socket,
                            [&](qint64 done, double speed, bool stalled) {
                                report(event(TransferStatus::transferring, size,
                                                size > 0 ? static_cast<double>(done) /
                                                               static_cast<double>(size)
                                                         : 0.0,
                                                speed,
                                                stalled ? QString(transferStalledMessage)
                                                        : QString()));
                            });
        const auto reportProgress = [&pacer](qint64 sent) { pacer.moved(sent); };
#if defined(Q_OS_LINUX)
        const qint64 sent =
            co_await streamFile(socket, file, size, _config.stallTimeout, reportProgress);
#else
        qint64 sent = 0;
        while (sent < size && !replyWaiting(socket)) {
            // Room for one more chunk; a receiver that stops taking data fails the send after
            // the stall limit instead of letting the file pile up here.
            co_await flush(socket, maxQueuedBytes - fileChunkSize, _config.stallTimeout, target);
            const QByteArray chunk = file.read(std::min(fileChunkSize, size - sent));
            if (chunk.isEmpty()) {
                break;
            }
            queue(*socket, chunk, target);
            sent += chunk.size();
            reportProgress(sent);
        }
#endif
        if (sent < size) {
            // The receiver answered before the end: it wants no more of the data.
            if (replyWaiting(socket)) {
                // Apart from the throw: GCC 12 frees the error of a throw that awaits.
                const QByteArray reply = co_await replies.readExactBytes(1);
                throw confirmationError(reply.at(0));
            }
            // The announced length is a promise to the receiver: a file that shrank fails.
            throw fileError(file, file.error() != QFileDevice::NoError
                                      ? QStringLiteral("Cannot read file")
                                      : QStringLiteral("File ended before its length"));
        }
        file.close();

        co_await flush(socket, 0, _config.stallTimeout, target);
        if (!co_await readableWithin(socket, _config.confirmTimeout)) {
            throw TransferError(
                QStringLiteral("TimeoutException: save confirmation timeout after %1 seconds")
                    .arg(std::chrono::duration<double>(_config.confirmTimeout).count()));
        }
        if (const char reply = (co_await replies.readExactBytes(1)).at(0);
            reply != saveConfirmation) {
            throw confirmationError(reply);
        }
        pacer.stop();
        co_await closeGracefully(socket, _config.stallTimeout);
        report(event(TransferStatus::completed, size, 1.0));
        _store().recordSoon(HistoryRows::sent(
            filePath, targetAddress, _peerNames.nameAt(targetAddress), batch, size, {}, false));
    } catch (const TransferError &error) {
        // An attempt ended by the cancel fails with no other word than that.
        const QString text = _cancelledConnects.contains(socket)
                                 ? TransferError::engine(sendCancelledText).text()
                                 : error.text();
        qInfo().noquote() << QLatin1String("Desktop send error: ") + text;
        report(event(TransferStatus::error, 0, 0.0, 0.0, text));
        _store().recordSoon(
            HistoryRows::sent(filePath, targetAddress, _peerNames.nameAt(targetAddress), batch,
                              QFileInfo(filePath).size(), text, _cancelledSends.remove(socket)));
    }
}
