#pragma once

#include "transfer_event.h"
#include "transfer_service.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>
#include <QObject>
#include <QRandomGenerator>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>

// A port nobody listens on right now (inside the test's own network namespace).
inline quint16 freeTcpPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::AnyIPv4, 0)) {
        return 0;
    }
    return probe.serverPort();
}

inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    if (!probe.bind(QHostAddress::AnyIPv4, 0)) {
        return 0;
    }
    return probe.localPort();
}

// Writes size pseudo-random bytes (the same for the same seed); answers their SHA-256.
inline QByteArray writeRandomFile(const QString &path, qint64 size, quint32 seed = 1)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    QRandomGenerator random(seed);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QByteArray block(1024 * 1024, Qt::Uninitialized);
    for (qint64 left = size; left > 0;) {
        const qint64 n = std::min<qint64>(left, block.size());
        random.fillRange(reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
        file.write(block.constData(), n);
        hash.addData(QByteArrayView(block.constData(), n));
        left -= n;
    }
    return hash.result();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline QByteArray fileHash(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
        return "<unreadable>";
    }
    return hash.result();
}

// Collects every event of one engine, in delivery order.
class EventLog : public QObject {
public:
    explicit EventLog(TransferService &service)
    {
        connect(&service, &TransferService::transferEvents, this,
                [this](const TransferEvent &event) { events.append(event); });
    }

    QList<TransferEvent> ofStatus(TransferStatus status) const
    {
        QList<TransferEvent> matching;
        for (const TransferEvent &event : events) {
            if (event.status == status) {
                matching.append(event);
            }
        }
        return matching;
    }
    bool has(TransferStatus status) const { return !ofStatus(status).isEmpty(); }

    QList<TransferEvent> events;
};

// Collects console lines (qInfo and friends) while it lives.
class ConsoleCapture {
public:
    ConsoleCapture()
    {
        _previous = qInstallMessageHandler(&ConsoleCapture::handler);
        current() = this;
    }
    ~ConsoleCapture()
    {
        qInstallMessageHandler(_previous);
        current() = nullptr;
    }
    ConsoleCapture(const ConsoleCapture &) = delete;
    ConsoleCapture &operator=(const ConsoleCapture &) = delete;

    QStringList lines;

private:
    static ConsoleCapture *&current()
    {
        static ConsoleCapture *instance = nullptr;
        return instance;
    }
    static void handler(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        if (current()) {
            current()->lines.append(message);
        }
    }
    QtMessageHandler _previous = nullptr;
};

// A raw peer speaking bytes to a receiver in the same process, for exact and hostile
// exchanges. Every wait spins the event loop so that the receiver runs meanwhile.
class RawPeer {
public:
    bool connectTo(quint16 port)
    {
        socket.connectToHost(QHostAddress::LocalHost, port);
        return QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; },
                               5000);
    }
    void send(const QByteArray &bytes) { socket.write(bytes); }
    // Everything the receiver wrote until it closed the connection (or the wait ended).
    QByteArray readUntilClosed(int timeoutMs = 10000)
    {
        [[maybe_unused]] const bool closed = QTest::qWaitFor(
            [&] { return socket.state() == QAbstractSocket::UnconnectedState; }, timeoutMs);
        return socket.readAll();
    }
    // Waits until n bytes arrived or the connection closed; answers what came, at most n.
    QByteArray readBytes(qint64 n, int timeoutMs = 10000)
    {
        [[maybe_unused]] const bool arrived = QTest::qWaitFor(
            [&] {
                return socket.bytesAvailable() >= n ||
                       socket.state() != QAbstractSocket::ConnectedState;
            },
            timeoutMs);
        return socket.read(n);
    }
    bool isClosed() const { return socket.state() == QAbstractSocket::UnconnectedState; }

    QTcpSocket socket;
};
