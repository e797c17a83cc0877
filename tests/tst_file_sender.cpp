/*
 * Drives the sending half of TransferService over real loopback connections and checks both the
 * bytes on the wire and the events it reports. Some tests pair it with a second engine that
 * accepts and stores files. The others use a scripted peer, where the test itself decides when to
 * answer, stay silent, stop reading or hang up. A send goes through fixed steps: connect, request
 * header, one answer byte, name and size, data, one confirmation byte. The tests break off at one
 * step or another and check the single error that must follow.
 */
#include "error_handler.h"
#include "send_buffering.h"
#include "test_support.h"
#include "wire_protocol.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSet>
#include <QSysInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <memory>

using namespace WireProtocol;
using namespace std::chrono_literals;

namespace {

constexpr auto loopback = "127.0.0.1";

// A receiver scripted byte by byte from the test: accepts connections and leaves every reply
// to the test.
class ScriptedReceiver {
public:
    // Port 0 lets the system pick a free port, which port() then reports, so tests need no fixed
    // number.
    ScriptedReceiver() { server.listen(QHostAddress::LocalHost, 0); }

    quint16 port() const { return server.serverPort(); }

    // The n-th connection (0-based), once it has arrived.
    QTcpSocket *connection(int n, int timeoutMs = 10000)
    {
        [[maybe_unused]] const bool arrived = QTest::qWaitFor(
            [&] {
                // Every waiting connection is taken, not just the next one, and kept in order of
                // arrival. Asking for connection 1 therefore leaves connection 0 available under
                // its own index.
                while (QTcpSocket *next = server.nextPendingConnection()) {
                    _connections.append(next);
                }
                return _connections.size() > n;
            },
            timeoutMs);
        // value() answers null for an index that is not there, so a timeout reaches the caller as
        // a null pointer.
        return _connections.value(n);
    }

    // Exactly n bytes, or what came before the connection ended.
    static QByteArray read(QTcpSocket *socket, qint64 n, int timeoutMs = 10000)
    {
        QByteArray bytes;
        [[maybe_unused]] const bool complete = QTest::qWaitFor(
            [&] {
                // Asks only for the bytes still lacking, so whatever follows them stays in the
                // socket for the next call. With n = 12 and 5 bytes in hand, at most 7 are taken.
                bytes += socket->read(n - bytes.size());
                return bytes.size() == n || socket->state() != QAbstractSocket::ConnectedState;
            },
            timeoutMs);
        // Picks up what may have arrived after the last pass. Once n bytes are in hand this asks
        // for 0 and adds nothing.
        return bytes + socket->read(n - bytes.size());
    }

    // The sender header of the first flight; empty when it did not arrive whole.
    static QString readFirstFlight(QTcpSocket *socket)
    {
        // Three 4-byte integers lead the request: marker, command type and the length of the text
        // that follows. For the name "Ann laptop" that length is 10, so 10 more bytes are read.
        const QByteArray prefix = read(socket, 12);
        if (prefix.size() != 12 || decodeInt32(prefix.mid(0, 4)) != handshakeMarker ||
            decodeInt32(prefix.mid(4, 4)) != commandTypeSendFile) {
            return {};
        }
        return QString::fromUtf8(read(socket, decodeInt32(prefix.mid(8, 4))));
    }

    // What the sender announces after it has been accepted. A size of -1 means that it did not
    // arrive, which keeps it apart from 0, the size of an empty file.
    struct Descriptor {
        QString name;
        qint64 size = -1;
    };
    static Descriptor readDescriptor(QTcpSocket *socket)
    {
        // The name comes with its length in 4 bytes before it, and the size follows in 8 bytes.
        // The parts must be read in this order, since nothing else marks where one ends.
        const QByteArray length = read(socket, 4);
        if (length.size() != 4) {
            return {};
        }
        const QString name = QString::fromUtf8(read(socket, decodeInt32(length)));
        const QByteArray size = read(socket, 8);
        return {name, size.size() == 8 ? decodeInt64(size) : -1};
    }

    // Everything until the connection ends.
    static QByteArray readUntilClosed(QTcpSocket *socket, int timeoutMs = 10000)
    {
        QByteArray bytes;
        [[maybe_unused]] const bool closed = QTest::qWaitFor(
            [&] {
                // Reading on every pass keeps room in the socket, so a peer with data left to send
                // can get to its end.
                bytes += socket->readAll();
                // Waits for the fully closed state, not just for closing to begin. A timeout also
                // returns, with the bytes so far, so tests that depend on the end check the state
                // afterwards.
                return socket->state() == QAbstractSocket::UnconnectedState;
            },
            timeoutMs);
        return bytes + socket->readAll();
    }

    static void reply(QTcpSocket *socket, char byte)
    {
        socket->write(QByteArray(1, byte));
        // Hands the byte to the system at once instead of leaving it until the event loop next
        // runs.
        socket->flush();
    }

    QTcpServer server;

private:
    QList<QTcpSocket *> _connections; // owned by the server
};

// A send is over with either of these two events, so waiting on both lets a test fail quickly on
// the wrong one instead of running into its timeout.
bool ended(const EventLog &log)
{
    return log.has(TransferStatus::completed) || log.has(TransferStatus::error);
}

} // namespace

// Qt Test runs the private slots as tests, apart from init, cleanup and the _data functions that
// supply rows. Helpers therefore stay outside that section.
class TestFileSender : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;

    QString path(const QString &name) const { return _dir->filePath(name); }

    static TransferServiceConfig senderConfig(quint16 targetPort)
    {
        // sendFile takes a host but no port, so the port to connect to comes from transferPort.
        // Giving the sender the receiver's port is what brings the two together.
        TransferServiceConfig config;
        config.transferPort = targetPort;
        config.discoveryPort = freeTcpPort();
        return config;
    }

    // A real receiving engine that accepts every request.
    struct Receiver {
        explicit Receiver(const QString &root)
            : saveDir(root + QStringLiteral("/received"))
        {
            TransferServiceConfig config;
            config.transferPort = freeTcpPort();
            config.discoveryPort = freeTcpPort();
            service = std::make_unique<TransferService>(config);
            service->setAlwaysAccept(true);
            // The log is attached before the server starts, so that no event of the first request
            // is missed.
            log = std::make_unique<EventLog>(*service);
            QDir().mkpath(saveDir);
            started = service->startServer(saveDir);
        }
        quint16 port() const { return service->config().transferPort; }

        // Members are destroyed in reverse order, so the log goes before the service it was built
        // on. Keep it declared after service.
        QString saveDir;
        std::unique_ptr<TransferService> service;
        std::unique_ptr<EventLog> log;
        bool started = false;
    };

    // Runs one send to the scripted receiver up to the point where it has read the data;
    // answers the receiver's side of the connection.
    QTcpSocket *sendUpToConfirmation(ScriptedReceiver &receiver, TransferService &sender,
                                     const QByteArray &data)
    {
        // Failures are reported as a null pointer because QVERIFY returns without a value and
        // cannot be used in a function that returns one. Callers check the pointer instead.
        QFile file(path(QStringLiteral("c.bin")));
        if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
            return nullptr;
        }
        file.close();
        sender.sendFile(file.fileName(), QLatin1String(loopback), 1, QString(), 1);
        QTcpSocket *peer = receiver.connection(0);
        if (!peer || receiver.readFirstFlight(peer).isEmpty()) {
            return nullptr;
        }
        // Byte 1 accepts the request. Name, size and data come only after it, so leaving it out
        // would make the next read wait in vain.
        receiver.reply(peer, 1);
        const ScriptedReceiver::Descriptor descriptor = receiver.readDescriptor(peer);
        // The data is compared as well as counted, so the socket is handed back only when the
        // confirmation byte is the one thing still open.
        if (descriptor.size != data.size() || receiver.read(peer, data.size()) != data) {
            return nullptr;
        }
        return peer;
    }

    // Starts sending size random bytes to the scripted receiver; answers the receiver's side
    // of the connection once the request has arrived, its own reading held to 64 KiB.
    QTcpSocket *startBigSend(ScriptedReceiver &receiver, TransferService &sender, qint64 size)
    {
        writeRandomFile(path(QStringLiteral("big.bin")), size);
        sender.sendFile(path(QStringLiteral("big.bin")), QLatin1String(loopback), 1, QString(), 1);
        QTcpSocket *peer = receiver.connection(0);
        if (!peer) {
            return nullptr;
        }
        // Without a limit Qt would keep pulling data into memory as long as the event loop runs,
        // even if the test reads nothing. With it the system's buffers fill up and the sender
        // really is held back. It is set before the answer, so no data has come yet.
        peer->setReadBufferSize(64 * 1024);
        return receiver.readFirstFlight(peer).isEmpty() ? nullptr : peer;
    }

    // Waits for the send's end and checks it is one error event with exactly this message.
    void expectOneError(const EventLog &log, const ConsoleCapture &console, const QString &message,
                        const BatchInfo &batch = {})
    {
        QTRY_VERIFY_WITH_TIMEOUT(ended(log), 20000);
        // Leaves time for a second error or a late completion to show up before the events are
        // counted.
        QTest::qWait(20);
        const auto errors = log.ofStatus(TransferStatus::error);
        QCOMPARE(errors.size(), 1);
        QVERIFY(!log.has(TransferStatus::completed));
        QCOMPARE(log.events.last().status, TransferStatus::error);
        const TransferEvent &error = errors.first();
        QCOMPARE(error.message, message);
        QCOMPARE(error.direction, TransferDirection::send);
        // The error event carries no size, progress or speed, even when data had already been
        // sent. Only the message, the direction and the batch are left to tell what failed.
        QCOMPARE(error.fileSize, 0);
        QCOMPARE(error.progress, 0.0);
        QCOMPARE(error.speed, 0.0);
        QCOMPARE(error.batch(), batch);
        QVERIFY(console.lines.contains(QStringLiteral("Desktop send error: ") + message));
    }

private Q_SLOTS:
    void init()
    {
        // Runs before each data row as well as each plain test, so files of one row are not seen
        // by the next. If the check below fails, Qt Test does not run the test itself.
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
    }
    void cleanup() { _dir.reset(); }

    void filesArriveWhole_data()
    {
        QTest::addColumn<qint64>("size");
        // The value must have the column's exact type, so a plain 0, which is an int, would not
        // do.
        QTest::newRow("empty") << qint64(0);
        QTest::newRow("three bytes") << qint64(3);
        // The sizes sit on both sides of a chunk's edge, where an extra empty chunk or a lost last
        // byte would show.
        QTest::newRow("one chunk exactly") << SendBuffering::fileChunkSize;
        QTest::newRow("one byte past a chunk") << SendBuffering::fileChunkSize + 1;
        // More than the queue may hold at once, so the file has to be fed in as room becomes free.
        QTest::newRow("beyond the queue limit") << 3 * SendBuffering::maxQueuedBytes + 12345;
    }
    void filesArriveWhole()
    {
        QFETCH(qint64, size);
        Receiver receiver(_dir->path());
        QVERIFY(receiver.started);
        TransferService sender(senderConfig(receiver.port()));
        EventLog log(sender);
        const QString source = path(QStringLiteral("photo one.jpg"));
        const QByteArray hash = writeRandomFile(source, size);

        QVERIFY(sender.sendFile(source, QLatin1String(loopback), 1, QString(), 1));
        QTRY_VERIFY_WITH_TIMEOUT(ended(log), 30000);
        QVERIFY2(!log.has(TransferStatus::error),
                 qPrintable(log.ofStatus(TransferStatus::error).value(0).message));
        // The count must already be back to 0 when the end is reported, so a listener that reacts
        // to the event does not find the send still active.
        QCOMPARE(sender.activeSendCount(), 0);
        QTRY_VERIFY(receiver.log->has(TransferStatus::completed));
        // The receiver's completed event has the stored file's path as its message, which is how
        // the test finds the copy to compare.
        const QString stored = receiver.log->ofStatus(TransferStatus::completed).first().message;
        QCOMPARE(QFileInfo(stored).fileName(), QStringLiteral("photo one.jpg"));
        QCOMPARE(fileHash(stored), hash);

        // connecting, transferring at 0, rising progress up to 1, completed.
        const QList<TransferEvent> &events = log.events;
        QVERIFY(events.size() >= 3);
        // Whole events are compared, so each field not named here must have its default value, the
        // empty batch and message included.
        const TransferEvent connecting{.status = TransferStatus::connecting,
                                       .direction = TransferDirection::send,
                                       .fileName = QStringLiteral("photo one.jpg")};
        QCOMPARE(events.first(), connecting);
        const TransferEvent started{.status = TransferStatus::transferring,
                                    .direction = TransferDirection::send,
                                    .fileName = QStringLiteral("photo one.jpg"),
                                    .fileSize = size};
        QCOMPARE(events.at(1), started);
        const TransferEvent completed{.status = TransferStatus::completed,
                                      .direction = TransferDirection::send,
                                      .progress = 1.0,
                                      .fileName = QStringLiteral("photo one.jpg"),
                                      .fileSize = size};
        QCOMPARE(events.last(), completed);
        // Cuts off the first two events and the last. Of 6 events, 3 remain, from index 2. Of the
        // 3 that an empty file gives, none remain, which is what the next check expects.
        const QList<TransferEvent> progress = events.mid(2, events.size() - 3);
        if (size == 0) {
            QVERIFY(progress.isEmpty());
            return;
        }
        QVERIFY(!progress.isEmpty());
        double previous = 0.0;
        for (const TransferEvent &event : progress) {
            QCOMPARE(event.status, TransferStatus::transferring);
            QCOMPARE(event.fileSize, size);
            // Strictly greater, so an event that repeats the same progress fails too.
            QVERIFY(event.progress > previous);
            QVERIFY(event.speed >= 0.0);
            previous = event.progress;
        }
        QCOMPARE(progress.last().progress, 1.0);
    }

    void batchCarriesItsFieldsBothWays()
    {
        Receiver receiver(_dir->path());
        QVERIFY(receiver.started);
        TransferService sender(senderConfig(receiver.port()));
        EventLog log(sender);
        const QStringList names{QStringLiteral("a.txt"), QStringLiteral("b.txt"),
                                QStringLiteral("c.txt")};
        for (int i = 0; i < names.size(); ++i) {
            // Each file gets its own size and seed (1000, 2000 and 3000 bytes with seeds 7, 8 and
            // 9), so a mixed-up file cannot pass the hash check.
            const QByteArray hash = writeRandomFile(path(names[i]), 1000 * (i + 1), i + 7);
            QVERIFY(sender.sendFile(path(names[i]), QLatin1String(loopback), 3,
                                    QStringLiteral("42-0"), i + 1));
            // Both ends must finish before the next send starts. That keeps the transfers in
            // order, so last() below is the file just sent.
            QTRY_COMPARE(log.ofStatus(TransferStatus::completed).size(), i + 1);
            QTRY_COMPARE(receiver.log->ofStatus(TransferStatus::completed).size(), i + 1);
            QCOMPARE(fileHash(receiver.log->ofStatus(TransferStatus::completed).last().message),
                     hash);
        }
        QVERIFY(!log.has(TransferStatus::error));
        for (const TransferEvent &event : log.events) {
            QCOMPARE(event.batchId, QStringLiteral("42-0"));
            QCOMPARE(event.batchCount, 3);
            // The index in a batch counts from 1 and the list from 0, so index 3 belongs to
            // names[2].
            QCOMPARE(event.fileName, names.at(event.currentIndex - 1));
        }
        // The receiver learns the sender's name and the batch from the sender header.
        const auto requests = receiver.log->ofStatus(TransferStatus::connecting);
        QCOMPARE(requests.size(), 6);
        for (int i = 0; i < 3; ++i) {
            // The receiver logs two connecting events for each request, the second one telling of
            // the acceptance. Requests 0, 1 and 2 therefore have it at positions 1, 3 and 5.
            const TransferEvent &accepted = requests.at(2 * i + 1);
            QCOMPARE(accepted.message, QStringLiteral("AUTO_ACCEPTED"));
            QCOMPARE(accepted.fileName, sender.getDeviceName());
            QCOMPARE(accepted.batch(), (BatchInfo{QStringLiteral("42-0"), 3, i + 1}));
        }
    }

    // The engine sends the host name until it is given another; a name given goes with the
    // next request, without a restart.
    void theGivenNameGoesWithTheNextRequest()
    {
        ScriptedReceiver receiver;
        TransferService sender(senderConfig(receiver.port()));
        const QString source = path(QStringLiteral("notes.txt"));
        writeRandomFile(source, 10);
        sender.sendFile(source, QLatin1String(loopback), 1, {}, 1);
        QTcpSocket *first = receiver.connection(0);
        QVERIFY(first);
        QCOMPARE(receiver.readFirstFlight(first), QSysInfo::machineHostName());
        sender.setDeviceName(QStringLiteral("Ann laptop"));
        sender.sendFile(source, QLatin1String(loopback), 1, {}, 1);
        // The first send is still waiting for its answer here. The second has a connection of its
        // own and does not queue behind it.
        QTcpSocket *second = receiver.connection(1);
        QVERIFY(second);
        QCOMPARE(receiver.readFirstFlight(second), QStringLiteral("Ann laptop"));
    }

    void senderHeaderAndDescriptorOnTheWire_data()
    {
        QTest::addColumn<QString>("batchId");
        QTest::addColumn<QString>("header");
        // The test passes a count of 3 and an index of 2 in this row too. Without a batch id they
        // must be left out, and the header is the bare device name.
        QTest::newRow("outside a batch") << QString() << QString();
        QTest::newRow("in a batch") << QStringLiteral("42-0") << QStringLiteral("|B:42-0|C:3|I:2");
    }
    void senderHeaderAndDescriptorOnTheWire()
    {
        QFETCH(QString, batchId);
        QFETCH(QString, header);
        ScriptedReceiver receiver;
        TransferService sender(senderConfig(receiver.port()));
        const QString source = path(QStringLiteral("notes.txt"));
        writeRandomFile(source, 10);
        sender.sendFile(source, QLatin1String(loopback), 3, batchId, 2);
        QTcpSocket *peer = receiver.connection(0);
        QVERIFY(peer);
        QCOMPARE(receiver.readFirstFlight(peer), sender.getDeviceName() + header);
        // Nothing more until the answer.
        QTest::qWait(50);
        // An early name or size would reach a receiver that has not agreed to anything, and could
        // be taken for part of the request.
        QCOMPARE(peer->bytesAvailable(), 0);
        receiver.reply(peer, 1);
        const ScriptedReceiver::Descriptor descriptor = receiver.readDescriptor(peer);
        QCOMPARE(descriptor.name, QStringLiteral("notes.txt"));
        QCOMPARE(descriptor.size, 10);
    }

    void sizesBeyond32Bits()
    {
        ScriptedReceiver receiver;
        TransferService sender(senderConfig(receiver.port()));
        EventLog log(sender);
        // Sparse: takes no room on disk.
        const qint64 size = 5LL * 1024 * 1024 * 1024 + 3;
        QFile sparse(path(QStringLiteral("huge.bin")));
        QVERIFY(sparse.open(QIODevice::WriteOnly));
        QVERIFY(sparse.resize(size));
        sparse.close();
        sender.sendFile(sparse.fileName(), QLatin1String(loopback), 1, QString(), 1);
        QTcpSocket *peer = receiver.connection(0);
        QVERIFY(peer);
        QVERIFY(!receiver.readFirstFlight(peer).isEmpty());
        receiver.reply(peer, 1);
        // The size is 5,368,709,123 bytes. Cut to 32 bits it would read 1,073,741,827, so both the
        // wire and the event would show a loss.
        QCOMPARE(receiver.readDescriptor(peer).size, size);
        QTRY_VERIFY(log.ofStatus(TransferStatus::transferring).size() >= 1);
        QCOMPARE(log.ofStatus(TransferStatus::transferring).first().fileSize, size);
        // Unwritten parts of a sparse file read as zeros. A short sample shows that data flows,
        // without moving 5 GiB.
        QCOMPARE(receiver.read(peer, 1000), QByteArray(1000, '\0'));
        peer->abort();
        QTRY_VERIFY(log.has(TransferStatus::error));
    }

    void handshakeAnswers_data()
    {
        QTest::addColumn<int>("answer"); // -1: the receiver closes instead
        QTest::addColumn<QString>("message");
        QTest::newRow("rejected")
            << 2 << "Exception: Connection request was rejected by the target device.";
        QTest::newRow("busy") << 3
                              << "Exception: Target device is busy connected to another device.";
        QTest::newRow("zero") << 0 << "Exception: Unknown handshake response: 0";
        QTest::newRow("seven") << 7 << "Exception: Unknown handshake response: 7";
        // Has the top bit set: read as a signed char it would be reported as -1, so the row pins
        // the answer to being unsigned.
        QTest::newRow("255") << 255 << "Exception: Unknown handshake response: 255";
        QTest::newRow("closed without answer") << -1 << "EOFException: Unexpected EOF";
    }
    void handshakeAnswers()
    {
        QFETCH(int, answer);
        QFETCH(QString, message);
        ScriptedReceiver receiver;
        TransferService sender(senderConfig(receiver.port()));
        EventLog log(sender);
        ConsoleCapture console;
        writeRandomFile(path(QStringLiteral("f.bin")), 100);
        sender.sendFile(path(QStringLiteral("f.bin")), QLatin1String(loopback), 2,
                        QStringLiteral("9-1"), 2);
        QTcpSocket *peer = receiver.connection(0);
        QVERIFY(peer);
        QVERIFY(!receiver.readFirstFlight(peer).isEmpty());
        // The send counts as active while it waits for the answer, before any data has moved.
        QTRY_COMPARE(sender.activeSendCount(), 1);
        if (answer < 0) {
            peer->disconnectFromHost();
        } else {
            receiver.reply(peer, static_cast<char>(answer));
        }
        // The error must carry the same batch id, count and index that were given to sendFile, so
        // a listener can tell which file of the batch failed.
        expectOneError(log, console, message, {QStringLiteral("9-1"), 2, 2});
        QCOMPARE(log.events.first().status, TransferStatus::connecting);
        // Only connecting and the error: a refused request must not report any transferring event.
        QCOMPARE(log.events.size(), 2);
        QCOMPARE(sender.activeSendCount(), 0);
        // No name or data follows a refusal, and the sender closes.
        QCOMPARE(receiver.readUntilClosed(peer), QByteArray());
    }

    void confirmationFailures_data()
    {
        QTest::addColumn<int>("confirmation"); // -1: closes; -2: stays silent
        QTest::addColumn<QString>("message");
        QTest::newRow("answers 0") << 0 << "SocketException: Receiver did not confirm file save.";
        QTest::newRow("answers 2") << 2 << "SocketException: Receiver did not confirm file save.";
        QTest::newRow("closes") << -1 << "EOFException: Unexpected EOF";
        QTest::newRow("silent") << -2
                                << "TimeoutException: save confirmation timeout after 0.3 seconds";
    }
    void confirmationFailures()
    {
        QFETCH(int, confirmation);
        QFETCH(QString, message);
        ScriptedReceiver receiver;
        TransferServiceConfig config = senderConfig(receiver.port());
        // Shortened so the silent row ends quickly. The value also appears in the expected
        // message: 300 ms is written as 0.3 seconds.
        config.confirmTimeout = 300ms;
        TransferService sender(config);
        EventLog log(sender);
        ConsoleCapture console;
        QTcpSocket *peer = sendUpToConfirmation(receiver, sender, QByteArray(5000, 'c'));
        QVERIFY(peer);
        // For -2 neither branch applies. The connection stays open with no answer, and the time
        // limit has to end the send.
        if (confirmation == -1) {
            peer->disconnectFromHost();
        } else if (confirmation >= 0) {
            receiver.reply(peer, static_cast<char>(confirmation));
        }
        expectOneError(log, console, message);
        // Progress reaches 1.0 once the data is out, yet the send still fails. Full progress is
        // thus no proof that the file was saved; only the confirmation is.
        QVERIFY(log.ofStatus(TransferStatus::transferring).last().progress == 1.0);
        QCOMPARE(receiver.readUntilClosed(peer), QByteArray());
        QCOMPARE(sender.activeSendCount(), 0);
    }

    void nobodyListening()
    {
        // A port found free and left without a listener, so the system refuses the connection at
        // once and no timeout is involved.
        const quint16 port = freeTcpPort();
        TransferService sender(senderConfig(port));
        EventLog log(sender);
        ConsoleCapture console;
        writeRandomFile(path(QStringLiteral("f.bin")), 10);
        sender.sendFile(path(QStringLiteral("f.bin")), QLatin1String(loopback), 1, QString(), 1);
        expectOneError(log, console,
                       QStringLiteral("SocketException: Connection refused (OS Error: Connection "
                                      "refused, errno = %1), address = 127.0.0.1, port = %2")
                           .arg(ECONNREFUSED)
                           .arg(port));
        QCOMPARE(log.events.size(), 2);
        QCOMPARE(sender.activeSendCount(), 0);
    }

    void receiverVanishesMidTransfer()
    {
        ScriptedReceiver receiver;
        TransferService sender(senderConfig(receiver.port()));
        EventLog log(sender);
        ConsoleCapture console;
        writeRandomFile(path(QStringLiteral("big.bin")), 64 * 1024 * 1024);
        sender.sendFile(path(QStringLiteral("big.bin")), QLatin1String(loopback), 1, QString(), 1);
        QTcpSocket *peer = receiver.connection(0);
        QVERIFY(peer);
        QVERIFY(!receiver.readFirstFlight(peer).isEmpty());
        receiver.reply(peer, 1);
        QCOMPARE(receiver.readDescriptor(peer).size, 64 * 1024 * 1024);
        // Reading 1 MiB of the 64 proves that the transfer is under way, with most of it still to
        // come when the connection breaks.
        QCOMPARE(receiver.read(peer, 1024 * 1024).size(), 1024 * 1024);
        // Drops the connection with data still arriving, so the system answers the sender with a
        // reset instead of an orderly end. That gives a different error from the EOF the other
        // tests expect.
        peer->abort();
        expectOneError(log, console,
                       QStringLiteral("SocketException: Connection reset by peer (OS Error: "
                                      "Connection reset by peer, errno = %1), address = 127.0.0.1, "
                                      "port = %2")
                           .arg(ECONNRESET)
                           .arg(receiver.port()));
        QCOMPARE(sender.activeSendCount(), 0);
    }

    void pathsThatNameNoReadableFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isFolder");
        QTest::newRow("missing") << QStringLiteral("missing.txt") << false;
        QTest::newRow("folder") << QStringLiteral("folder") << true;
    }
    void pathsThatNameNoReadableFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, isFolder);
        if (isFolder) {
            // A folder exists but cannot be opened as a file, so a mere test for existence would
            // let it through.
            QVERIFY(QDir(_dir->path()).mkdir(name));
        }
        ScriptedReceiver receiver;
        TransferService sender(senderConfig(receiver.port()));
        EventLog log(sender);
        ConsoleCapture console;
        sender.sendFile(path(name), QLatin1String(loopback), 1, QString(), 1);
        // The connection comes first; it then closes without a request.
        QTcpSocket *peer = receiver.connection(0);
        QVERIFY(peer);
        QCOMPARE(receiver.readUntilClosed(peer), QByteArray());
        QTRY_VERIFY(ended(log));
        const QString message = log.ofStatus(TransferStatus::error).value(0).message;
        // Only the start of the message is fixed, as the reason in the parentheses differs between
        // the rows. The full text is then passed on to the shared check, which compares it with
        // itself and with the console line.
        QVERIFY2(message.startsWith(
                     QStringLiteral("FileSystemException: Cannot open file, path = '%1' (")
                         .arg(path(name))),
                 qPrintable(message));
        expectOneError(log, console, message);
        QCOMPARE(log.events.first().fileName, name);
    }

    void missingFileLeavesTheReceiverAnEndOfData()
    {
        Receiver receiver(_dir->path());
        QVERIFY(receiver.started);
        TransferService sender(senderConfig(receiver.port()));
        EventLog log(sender);
        sender.sendFile(path(QStringLiteral("gone.txt")), QLatin1String(loopback), 1, QString(), 1);
        QTRY_VERIFY(receiver.log->has(TransferStatus::error));
        // The real receiver has to treat a connection that closes before any request as an error
        // of its own, and must not wait for more.
        QCOMPARE(receiver.log->ofStatus(TransferStatus::error).first().message,
                 QStringLiteral("error_unexpected_eof"));
        QTRY_VERIFY(log.has(TransferStatus::error));
    }

    void cancelEndsEverySend_data()
    {
        QTest::addColumn<bool>("inData"); // otherwise while awaiting the answer byte
        QTest::newRow("awaiting the answer") << false;
        QTest::newRow("sending data") << true;
    }
    void cancelEndsEverySend()
    {
        QFETCH(bool, inData);
        ScriptedReceiver receiver;
        TransferService sender(senderConfig(receiver.port()));
        EventLog log(sender);
        // 64 MiB keeps both sends busy until they are cancelled. While the answer is awaited no
        // data moves, so 10 bytes are enough.
        const qint64 size = inData ? 64 * 1024 * 1024 : 10;
        writeRandomFile(path(QStringLiteral("a.bin")), size);
        writeRandomFile(path(QStringLiteral("b.bin")), size, 2);
        sender.sendFile(path(QStringLiteral("a.bin")), QLatin1String(loopback), 1,
                        QStringLiteral("1-0"), 1);
        sender.sendFile(path(QStringLiteral("b.bin")), QLatin1String(loopback), 1,
                        QStringLiteral("1-1"), 1);
        // Listed in order of arrival, which need not be the order of the two sendFile calls. The
        // loops therefore treat both peers alike.
        QList<QTcpSocket *> peers{receiver.connection(0), receiver.connection(1)};
        QVERIFY(peers[0] && peers[1]);
        for (QTcpSocket *peer : peers) {
            QVERIFY(!receiver.readFirstFlight(peer).isEmpty());
            if (inData) {
                receiver.reply(peer, 1);
                QCOMPARE(receiver.readDescriptor(peer).size, size);
            }
        }
        if (inData) {
            QTRY_COMPARE(log.ofStatus(TransferStatus::transferring).size(), 2);
        }
        QCOMPARE(sender.activeSendCount(), 2);

        QVERIFY(sender.cancelTransfer());
        // The count drops before cancelTransfer returns, while the error events are waited for
        // further down. A caller must not take a count of 0 to mean that the events are already
        // in.
        QCOMPARE(sender.activeSendCount(), 0);
        // Each receiver sees the end of the data and closes in return, as a real one does.
        for (QTcpSocket *peer : peers) {
            QVERIFY(receiver.readUntilClosed(peer).size() < size);
            QCOMPARE(peer->state(), QAbstractSocket::UnconnectedState);
        }
        QTRY_COMPARE(log.ofStatus(TransferStatus::error).size(), 2);
        QTest::qWait(20);
        QVERIFY(!log.has(TransferStatus::completed));
        const auto errors = log.ofStatus(TransferStatus::error);
        QCOMPARE(errors.size(), 2);
        // Compared as sets because the two errors may come in either order. Each batch id must
        // turn up, so neither send ends unreported.
        QCOMPARE(QSet<QString>({errors[0].batchId, errors[1].batchId}),
                 QSet<QString>({QStringLiteral("1-0"), QStringLiteral("1-1")}));
        if (!inData) {
            QCOMPARE(errors[0].message, QStringLiteral("EOFException: Unexpected EOF"));
            QCOMPARE(errors[1].message, QStringLiteral("EOFException: Unexpected EOF"));
        }
    }

    void cancelWithNothingRunning()
    {
        TransferService sender(senderConfig(freeTcpPort()));
        // Cancelling is not an error when nothing runs: it still answers true.
        QVERIFY(sender.cancelTransfer());
        QCOMPARE(sender.activeSendCount(), 0);
    }

    // A receiver that stops reading: the sender's queue stays bounded, and the stall limit
    // ends the send.
    void receiverThatNeverAnswersTimesOut()
    {
        ScriptedReceiver receiver;
        TransferServiceConfig config = senderConfig(receiver.port());
        // Limits only the wait for the answer byte. The message gives it in seconds, so 500 ms
        // appears as 0.5.
        config.answerTimeout = 500ms;
        TransferService sender(config);
        EventLog log(sender);
        ConsoleCapture console;
        QFile file(path(QStringLiteral("a.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("a");
        file.close();
        sender.sendFile(file.fileName(), QLatin1String(loopback), 1, QString(), 1);
        QTcpSocket *peer = receiver.connection(0);
        QVERIFY(peer);
        QVERIFY(!receiver.readFirstFlight(peer).isEmpty());
        expectOneError(
            log, console,
            QStringLiteral("Exception: Connection timed out: no answer to the request within 0.5 "
                           "seconds"));
    }

    void stallIsCountedFromTheLastByteThatMoved()
    {
        ScriptedReceiver receiver;
        TransferServiceConfig config = senderConfig(receiver.port());
        // The check at the end allows 5 seconds. One wait of 3 seconds fits in, but a second full
        // wait would bring it to 6 and fail.
        config.stallTimeout = 3s;
        TransferService sender(config);
        EventLog log(sender);
        QTcpSocket *peer = startBigSend(receiver, sender, 256 * 1024 * 1024);
        QVERIFY(peer);
        receiver.reply(peer, 1);
        QVERIFY(receiver.readDescriptor(peer).size > 0);
        // From here on the receiver takes nothing; its kernel still takes in a little now and
        // then, never enough to count as the receiver reading.
        QElapsedTimer clock;
        // Started once the size has been read, when the data begins to flow, so the time spent on
        // connecting and writing the big file is not counted.
        clock.start();
        QTRY_VERIFY_WITH_TIMEOUT(ended(log), 20000);
        QVERIFY(log.has(TransferStatus::error));
        // Twice the limit would mean the wait began again after it had already run out.
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
    }

    // A receiver that accepts and then takes no data: the send tells how far it got, says
    // after a while that it waits, and when the stall limit ends it, its error says that the
    // receiver took no data rather than that it could not be reached.
    void aReceiverThatTakesNoDataIsWaitedForVisibly()
    {
        ScriptedReceiver receiver;
        TransferServiceConfig config = senderConfig(receiver.port());
        // The notice has to come well before the limit, otherwise the send would end without
        // having said that it waits.
        config.stallNotice = 1s;
        config.stallTimeout = 4s;
        TransferService sender(config);
        EventLog log(sender);
        QTcpSocket *peer = startBigSend(receiver, sender, 64 * 1024 * 1024);
        QVERIFY(peer);
        receiver.reply(peer, 1);
        QVERIFY(receiver.readDescriptor(peer).size > 0);
        QTRY_VERIFY_WITH_TIMEOUT(ended(log), 20000);

        const QList<TransferEvent> progress = log.ofStatus(TransferStatus::transferring);
        const auto stalled =
            std::find_if(progress.cbegin(), progress.cend(), [](const TransferEvent &event) {
                return event.message == transferStalledMessage;
            });
        QVERIFY(stalled != progress.cend());
        // An event must precede the notice. The checks below look at the one before it, and there
        // is none before the first.
        QVERIFY(stalled != progress.cbegin());
        // What the kernel took before the data stopped was told before the notice.
        QVERIFY(stalled->progress > 0.0);
        // The notice repeats the progress last reported, so a display does not jump back, and it
        // differs from the event before it by its message.
        QCOMPARE(std::prev(stalled)->progress, stalled->progress);
        QVERIFY(std::prev(stalled)->message.isEmpty());
        const QString error = log.ofStatus(TransferStatus::error).constFirst().message;
        QCOMPARE(error, QStringLiteral("Exception: Write timed out: the peer took no data"));
        // The raw error is also run through the translation shown to users, which must recognise
        // this very text.
        QCOMPARE(getCleanErrorMessage(AppLanguage::enUS, error),
                 QStringLiteral("The receiver stopped taking data, so the send was ended."));
    }

    void unaskedBytesFromTheReceiverAreNotTakenIn()
    {
        ScriptedReceiver receiver;
        TransferServiceConfig config = senderConfig(receiver.port());
        config.stallTimeout = 1s;
        TransferService sender(config);
        EventLog log(sender);
        QTcpSocket *peer = startBigSend(receiver, sender, 64 * 1024 * 1024);
        QVERIFY(peer);
        // The answer, then a flood nobody asked for, and no more reading.
        constexpr qint64 flood = 128 * 1024 * 1024;
        peer->write(QByteArray(1, 1) + QByteArray(flood, 'x'));
        qint64 leastQueued = flood;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Sampled only while connected, because the queue is discarded when the connection
                // ends and would then read as empty. The least amount seen shows how much the
                // sender ever took in: with 128 MiB written, more than 96 must stay behind.
                if (peer->state() == QAbstractSocket::ConnectedState) {
                    leastQueued = std::min(leastQueued, peer->bytesToWrite());
                }
                return ended(log);
            },
            20000));
        // Only what the kernels hold between them ever left the receiver's queue.
        QVERIFY2(leastQueued > flood - 32 * 1024 * 1024, qPrintable(QString::number(leastQueued)));
    }

    void destroyedEngineEndsItsSends_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("waiting for the answer") << false;
        QTest::newRow("waiting for room to send") << true;
    }
    void destroyedEngineEndsItsSends()
    {
        QFETCH(bool, answered);
        ScriptedReceiver receiver;
        // Held by pointer so that the engine can be destroyed in mid-send while the receiver lives
        // on to see the result.
        auto sender = std::make_unique<TransferService>(senderConfig(receiver.port()));
        QTcpSocket *peer = startBigSend(receiver, *sender, 64 * 1024 * 1024);
        QVERIFY(peer);
        if (answered) {
            receiver.reply(peer, 1);
            QVERIFY(receiver.readDescriptor(peer).size > 0);
            // Gives the system's buffers time to fill, so the send is waiting for room when the
            // engine goes.
            QTest::qWait(100);
        }
        sender.reset();
        // Zero lifts the limit on reading. What is still under way can then come in, and the end
        // of the connection behind it can be noticed.
        peer->setReadBufferSize(0);
        receiver.readUntilClosed(peer);
        // Checked because the wait before it also returns when time runs out with the connection
        // still open.
        QCOMPARE(peer->state(), QAbstractSocket::UnconnectedState);
    }

    void stalledReceiverKeepsTheQueueBounded()
    {
        ScriptedReceiver receiver;
        TransferServiceConfig config = senderConfig(receiver.port());
        config.stallTimeout = 1s;
        TransferService sender(config);
        EventLog log(sender);
        ConsoleCapture console;
        // Far more than the system's buffers are expected to take, so the send cannot finish
        // unread.
        const qint64 size = 96 * 1024 * 1024;
        QTcpSocket *peer = startBigSend(receiver, sender, size);
        QVERIFY(peer);
        receiver.reply(peer, 1);
        QCOMPARE(receiver.readDescriptor(peer).size, size);
        // From here on the receiver reads nothing more.

        qint64 mostQueued = 0;
        [[maybe_unused]] const bool finished = QTest::qWaitFor(
            [&] {
                // The engine's sockets are found as its child objects, so the test can look at the
                // queue from outside. The highest value over all passes is kept, since a brief
                // peak counts as well.
                for (const QTcpSocket *socket : sender.findChildren<QTcpSocket *>()) {
                    mostQueued = std::max(mostQueued, socket->bytesToWrite());
                }
                return ended(log);
            },
            20000);
#if defined(Q_OS_LINUX)
        // The data goes from the file to the kernel directly: nothing waits in Qt's queue.
        QCOMPARE(mostQueued, 0);
#else
        // The peak may not exceed the limit, and the check after it asks that it came within two
        // chunks of it. A queue that stayed nearly empty for some other reason would pass the
        // first check but fail the second.
        QVERIFY(mostQueued <= SendBuffering::maxQueuedBytes);
        // The bound was reached, so it is what held the file back.
        QVERIFY(mostQueued > SendBuffering::maxQueuedBytes - 2 * SendBuffering::fileChunkSize);
#endif
        // Less than 48 of the 96 MiB may count as sent, so progress follows what the connection
        // took and not what was read from the file.
        QVERIFY(log.ofStatus(TransferStatus::transferring).last().progress < 0.5);
        expectOneError(log, console,
                       QStringLiteral("Exception: Write timed out: the peer took no data"));
    }
};

QTEST_GUILESS_MAIN(TestFileSender)
#include "tst_file_sender.moc"
