/*
 * Runs a real receiving engine on a free local port and talks to it over TCP, either with
 * hand-built bytes from a raw peer or with a second engine that sends. Each test starts the engine
 * through the fixture, plays one or more senders, and then checks four places that must agree: the
 * reply bytes on the wire, the events in the log, the files in the save folder and the rows in the
 * engine's store. Events, files and closed sockets turn up only while the event loop runs, so
 * results are mostly awaited with the QTRY macros, and a short fixed wait stands before checks
 * that something did not happen. A sender speaks in one of two forms: the handshake form gets an
 * answer byte before its file and a confirmation byte after it, the legacy form only the
 * confirmation. The answer bytes used throughout are 01 for accepted, 02 for refused and 03 for
 * busy.
 */
#include "incoming_request.h"
#include "read_only_mount.h"
#include "received_folders.h"
#include "test_support.h"
#include "transfer_store.h"
#include "utils/file_names.h"
#include "wire_protocol.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <vector>

// Lets this enum be held in a QVariant, which is how a data table hands its column to QFETCH in
// requestsThatNeverBecameATransferAreRecorded. The macro specialises a Qt template, so it has to
// stand at global scope, before the anonymous namespace opens.
Q_DECLARE_METATYPE(HistoryEntry::Result)

using namespace WireProtocol;
using namespace std::chrono_literals;

namespace {

// Opening message of a handshake-form sender. The header is the sender's name, optionally followed
// by batch fields: in "studio|B:42-0|C:3|I:2" the batch id is 42-0, the batch has 3 files and this
// is number 2. A sender then has to wait for the answer byte, though it may send on without
// waiting.
QByteArray handshake(const QString &header)
{
    return buildFirstFlight(header);
}

// Whole request of a legacy sender, which has no header and so no name of its own to show. For
// "a.txt" and "ABC" it is 4 bytes of name length, 5 of name, 8 of file size and 3 of data, 20
// bytes together. Lengths count bytes, not characters, which is why the name comes in as a
// QByteArray.
QByteArray legacyRequest(const QByteArray &name, const QByteArray &data)
{
    return encodeInt32(static_cast<qint32>(name.size())) + name + encodeInt64(data.size()) + data;
}

// File part of a handshake-form transfer, the same layout as a legacy request but sent on a
// connection that has already given its header. Tests cut it short with left(), counting 4 + name
// length + 8 bytes before the first data byte; a change of layout here would shift those cuts.
QByteArray secondFlight(const QByteArray &name, const QByteArray &data)
{
    return encodeInt32(static_cast<qint32>(name.size())) + name + encodeInt64(data.size()) + data;
}

} // namespace

// Fixture for the receiving engine. Every test function, and every row of a data table, gets a
// fresh temporary home, its own engine and its own event log, so ports, batch acceptances and
// history do not carry over from one to the next.
class TestReceiveServer : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _home;
    // Destroyed after the log and before the home folder, both in cleanup() and by the reverse
    // order of the members: the log is built on this engine, and the engine may still have a file
    // open below the home.
    std::unique_ptr<TransferService> _service;
    std::unique_ptr<EventLog> _log;
    // Port the current engine listens on, chosen anew by startEngine(). It stays 0 until then, so
    // peers and senderConfig() can be used only after the engine has started.
    quint16 _port = 0;

    // Needs _home, so it is valid between init() and cleanup(). The folder itself is made by
    // startEngine(), or earlier by a test that has to prepare it first.
    QString saveDir() const { return _home->filePath(QStringLiteral("received")); }
    // Remembered apart from the engine because tests often choose the setting before there is one;
    // startEngine() then hands it over.
    bool _alwaysAccept = true;

    // For the engine running now and the next one started.
    void setAlwaysAccept(bool on)
    {
        _alwaysAccept = on;
        // There is no engine yet when init() calls this, nor in tests that set the choice before
        // startEngine(). In those cases only the remembered value changes.
        if (_service) {
            _service->setAlwaysAccept(on);
        }
    }

    // Tests pass in a config with just the time limits they care about; both ports are overwritten
    // here, so whatever ports the config carried are ignored. The engine is running and logged
    // when this returns.
    void startEngine(TransferServiceConfig config = {})
    {
        _port = freeTcpPort();
        config.transferPort = _port;
        config.discoveryPort = freeTcpPort();
        _service = std::make_unique<TransferService>(config);
        _service->setAlwaysAccept(_alwaysAccept);
        // Attached before the server starts, because the start itself is an event:
        // eventSequenceOfAnAcceptedBatchFile expects serverStarted as the first entry.
        _log = std::make_unique<EventLog>(*_service);
        // The folder has to be there beforehand. The engine does not create a missing save folder,
        // which unusableFolderIsAskedAbout relies on.
        QVERIFY(QDir().mkpath(saveDir()));
        QVERIFY(_service->startServer(saveDir()));
    }

    // A second engine that sends to this one.
    TransferServiceConfig senderConfig() const
    {
        // The transfer port is the receiver's own, since that is the port a sender connects to;
        // this second engine must therefore not be started as a server as well. It gets a
        // discovery port of its own so that the two do not meet there.
        TransferServiceConfig config;
        config.transferPort = _port;
        config.discoveryPort = freeTcpPort();
        return config;
    }

    // The log's connecting events with this message.
    QList<TransferEvent> connecting(const QString &message) const
    {
        // The connecting status covers several announcements that differ only in their message:
        // the question to the user, its end, a busy answer and an automatic acceptance. The match
        // is on the whole text, so asking for CONNECT_REQUEST does not also count
        // CONNECT_REQUEST_ENDED or CONNECT_REQUEST_BUSY.
        QList<TransferEvent> matching;
        for (const TransferEvent &event : _log->ofStatus(TransferStatus::connecting)) {
            if (event.message == message) {
                matching.append(event);
            }
        }
        return matching;
    }
    qsizetype logPosition(const QString &message, const QString &sender) const
    {
        for (qsizetype i = 0; i < _log->events.size(); ++i) {
            if (_log->events[i].message == message && _log->events[i].fileName == sender) {
                return i;
            }
        }
        return -1;
    }

    // Sends a whole accepted handshake-form transfer and answers the receiver's reply bytes.
    QByteArray sendAccepted(const QByteArray &name, const QByteArray &data,
                            const QString &header = QStringLiteral("pc"))
    {
        // The two answers are returned joined, so a complete transfer reads 0101: accepted, then
        // stored. The second byte is sent once the file is in place, which lets callers read the
        // file straight after this returns, while the completed event may still have to be
        // awaited.
        RawPeer peer;
        if (!peer.connectTo(_port)) {
            return "<no connection>";
        }
        peer.send(handshake(header));
        const QByteArray answer = peer.readBytes(1);
        // Anything but 01 ends the attempt before file data is sent. The bytes received are
        // returned as they are, so a failing comparison with 0101 shows whether the receiver
        // refused (02), was busy (03) or said nothing.
        if (answer != QByteArray(1, 1)) {
            return answer + peer.readUntilClosed();
        }
        peer.send(secondFlight(name, data));
        return answer + peer.readUntilClosed();
    }

private Q_SLOTS:
    // Qt Test runs this before every test function and every data row. It starts no engine,
    // because many tests need a setting or a time limit in place first.
    void init()
    {
        _home = std::make_unique<QTemporaryDir>();
        QVERIFY(_home->isValid());
        // Undoes the choice of a preceding test that switched it off, since the fixture object is
        // shared by the whole run.
        setAlwaysAccept(true);
    }
    void cleanup()
    {
        // The log goes before the engine it listens to, and the engine before the folder it writes
        // to. Qt Test calls this after a failed test too, and the resets do nothing where a test
        // has already let go of its engine.
        _log.reset();
        _service.reset();
        _home.reset();
    }

    // The exact bytes are written out by hand here rather than built with the encoding helpers, so
    // that a mistake shared by encoder and decoder would still show.
    void workedExampleBothForms_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expectedReply");
        // Read in groups: the marker 7FFFFFFF, command 1, a header of 2 bytes, "pc"; then a name
        // of 5 bytes, "a.txt", the size 3 in 8 bytes, and "ABC". The marker stands where a legacy
        // request has its name length and is far above any length accepted there, which is how the
        // forms are told apart. fromHex skips the spaces.
        QTest::newRow("handshake")
            << QByteArray::fromHex("7FFFFFFF 00000001 00000002 7063"
                                   "00000005 612E747874 0000000000000003 414243")
            << QByteArray::fromHex("0101");
        // The same file without marker, command and header. No acceptance byte is sent in this
        // form, so the reply is the single confirmation.
        QTest::newRow("legacy") << QByteArray::fromHex(
                                       "00000005 612E747874 0000000000000003 414243")
                                << QByteArray::fromHex("01");
    }
    void workedExampleBothForms()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, expectedReply);
        startEngine();
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        // Everything goes out at once, without waiting for the answer after the header. The
        // receiver must keep the file part that arrived together with the header and use it once
        // the request is accepted.
        peer.send(request);
        QCOMPARE(peer.readUntilClosed(), expectedReply);
        QVERIFY(peer.isClosed());

        const QString path = QDir(saveDir()).filePath(QStringLiteral("a.txt"));
        QCOMPARE(readFile(path), QByteArray("ABC"));
        // The peer can see the connection close before the event has been delivered to the log,
        // hence the wait here and not a plain check.
        QTRY_VERIFY(_log->has(TransferStatus::completed));
        const TransferEvent completed = _log->ofStatus(TransferStatus::completed).first();
        QCOMPARE(completed.message, path);
        QCOMPARE(completed.fileName, QStringLiteral("a.txt"));
        QCOMPARE(completed.fileSize, 3);
        QCOMPARE(completed.progress, 1.0);
        QCOMPARE(completed.direction, TransferDirection::receive);
        // While data arrives the file lives under a temporary name and takes its final one at the
        // end, so after completion nothing may be left under the temporary name.
        QVERIFY(!QFile::exists(
            QDir(saveDir()).filePath(FileNames::temporaryName(QStringLiteral("a.txt")))));
    }

    // Pins down the order and the full content of the events that the screens follow for one
    // accepted file: the request by itself, its acceptance with the sender's name, the start of
    // the data, the last progress and the completion.
    void eventSequenceOfAnAcceptedBatchFile()
    {
        startEngine();
        QCOMPARE(sendAccepted("notes.txt", "hello", QStringLiteral("studio|B:42-0|C:3|I:2")),
                 QByteArray::fromHex("0101"));
        QTRY_VERIFY(_log->has(TransferStatus::completed));
        QList<TransferEvent> events = _log->events;
        // The start of the server was logged before any connection and belongs to no request;
        // taking it off lets the indexes below count from the request's first event.
        QCOMPARE(events.takeFirst().status, TransferStatus::serverStarted);
        const BatchInfo batch{QStringLiteral("42-0"), 3, 2};
        // Each event names its connection; the request's own comes before it is accepted.
        const RequestId request(1);
        // Whole events are compared, so fields left out here are checked as well, against their
        // defaults. The first event thus must not carry a sender name, an address or the accepted
        // flag yet, although its batch is known.
        const QList<TransferEvent> expected{
            {.status = TransferStatus::connecting,
             .direction = TransferDirection::receive,
             .batchId = batch.batchId,
             .batchCount = 3,
             .currentIndex = 2,
             .request = request},
            {.status = TransferStatus::connecting,
             .direction = TransferDirection::receive,
             .fileName = QStringLiteral("studio"),
             .message = QStringLiteral("AUTO_ACCEPTED"),
             .batchId = batch.batchId,
             .batchCount = 3,
             .currentIndex = 2,
             .senderAddress = QStringLiteral("127.0.0.1"),
             .request = request,
             .accepted = true},
            {.status = TransferStatus::transferring,
             .direction = TransferDirection::receive,
             .fileName = QStringLiteral("notes.txt"),
             .fileSize = 5,
             .batchId = batch.batchId,
             .batchCount = 3,
             .currentIndex = 2,
             .request = request,
             .accepted = true},
        };
        QCOMPARE(events.mid(0, 3), expected);
        // The final progress event reaches 1.0; speed is whatever the clock gave.
        QCOMPARE(events.at(3).status, TransferStatus::transferring);
        QCOMPARE(events.at(3).progress, 1.0);
        QCOMPARE(events.at(4).status, TransferStatus::completed);
        QCOMPARE(events.at(4).batch(), batch);
        // Five after the server's start: two connecting, two transferring and one completed. Any
        // extra report, such as a duplicate progress event, breaks this count.
        QCOMPARE(events.size(), 5);
    }

    void serverStartedMessageAndSecondStartIsANoOp()
    {
        startEngine();
        QTRY_VERIFY(_log->has(TransferStatus::serverStarted));
        QCOMPARE(_log->events.first().message, QStringLiteral("Listening on port %1").arg(_port));
        // The second call reports success because a server is running, but it opens nothing anew
        // and announces nothing.
        QVERIFY(_service->startServer(QStringLiteral("/elsewhere")));
        // That an event does not come cannot be awaited with a condition, so the event loop gets
        // 50 ms in which a second serverStarted would have been delivered.
        QTest::qWait(50);
        QCOMPARE(_log->ofStatus(TransferStatus::serverStarted).size(), 1);
    }

    void portInUseFailsWithConsoleLineAndEvent()
    {
        // Port 0 lets the system pick a free one. Holding it in this socket for the whole test is
        // what makes the engine's own listen fail.
        QTcpServer occupant;
        QVERIFY(occupant.listen(QHostAddress::AnyIPv4, 0));
        TransferServiceConfig config;
        config.transferPort = occupant.serverPort();
        // Built by hand and not through startEngine(), which would choose a free port and require
        // the start to succeed.
        TransferService service(config);
        EventLog log(service);
        // Has to exist before startServer(), since the console line is written during that call.
        ConsoleCapture console;
        QVERIFY(!service.startServer(saveDir()));
        QVERIFY(!service.isServerRunning());
        QCOMPARE(console.lines.size(), 1);
        QVERIFY(
            console.lines.first().startsWith(QStringLiteral("Failed to start desktop server: ")));
        QTRY_VERIFY(log.has(TransferStatus::serverStopped));
        const QString message = log.ofStatus(TransferStatus::serverStopped).first().message;
        QVERIFY(message.startsWith(QStringLiteral("Server failed to start: ")));
        // The prefix alone would pass the check above; some reason has to follow it.
        QVERIFY(message.size() > QStringLiteral("Server failed to start: ").size());
    }

    void zeroByteFile()
    {
        startEngine();
        QCOMPARE(sendAccepted("empty.bin", QByteArray()), QByteArray::fromHex("0101"));
        QCOMPARE(readFile(QDir(saveDir()).filePath(QStringLiteral("empty.bin"))), QByteArray());
        QTRY_VERIFY(_log->has(TransferStatus::completed));
        const auto transferring = _log->ofStatus(TransferStatus::transferring);
        QCOMPARE(transferring.size(), 1);
        // With a size of 0 there is no data to report on, so the one event is the start of the
        // transfer at 0.0. No second report at 1.0 follows; the completed event ends the file.
        QCOMPARE(transferring.first().progress, 0.0);
    }

    void burstProducesOnlyTheFinalProgressEvent()
    {
        startEngine();
        // Enough to arrive in several reads, yet over the loopback it is normally through before a
        // progress interval has passed. The reports are then just the start at 0.0 and the end at
        // 1.0.
        const QByteArray data(200000, 'x');
        QCOMPARE(sendAccepted("burst.bin", data), QByteArray::fromHex("0101"));
        QTRY_VERIFY(_log->has(TransferStatus::completed));
        const auto transferring = _log->ofStatus(TransferStatus::transferring);
        QCOMPARE(transferring.first().progress, 0.0);
        QCOMPARE(transferring.last().progress, 1.0);
        // At most one intermediate report can fit when the burst straddles 100 ms.
        QVERIFY2(transferring.size() <= 3, qPrintable(QString::number(transferring.size())));
        QCOMPARE(readFile(QDir(saveDir()).filePath(QStringLiteral("burst.bin"))), data);
    }

    void largeFileArrivesWhole()
    {
        startEngine();
        // The odd 17 bytes make sure the size is no multiple of a usual buffer size, so the last
        // read is a partial one.
        QByteArray data(24 * 1024 * 1024 + 17, Qt::Uninitialized);
        for (qsizetype i = 0; i < data.size(); ++i) {
            // A repeatable pattern that changes from byte to byte: 0, 16, 32, 49, 65 and so on.
            // The product grows to about 3.3 thousand million, past the range of a 32-bit int, so
            // the index has to keep its wide type.
            data[i] = static_cast<char>((i * 131) >> 3);
        }
        QCOMPARE(sendAccepted("big.bin", data), QByteArray::fromHex("0101"));
        // Digests are compared in place of the contents, so a mismatch prints two short hashes and
        // not parts of 24 MiB.
        QCOMPARE(QCryptographicHash::hash(readFile(QDir(saveDir()).filePath("big.bin")),
                                          QCryptographicHash::Sha256),
                 QCryptographicHash::hash(data, QCryptographicHash::Sha256));
    }

    void storedNamesAreCleaned_data()
    {
        QTest::addColumn<QByteArray>("sentName");
        QTest::addColumn<QString>("storedName");
        // The climbing parts are dropped and the remaining ones kept as folders below the save
        // folder, so "../../etc/passwd" becomes the file passwd in a folder etc there.
        QTest::newRow("path climbing") << QByteArray("../../etc/passwd") << "etc/passwd";
        // Backslashes are not taken as folder levels: what stands before the last one is cut away,
        // which leaves the bare file name.
        QTest::newRow("windows path") << QByteArray("C:\\Users\\a\\photo.jpg") << "photo.jpg";
        QTest::newRow("reserved characters") << QByteArray("a:b*c.txt") << "a_b_c.txt";
        // A name with nothing usable left gets a fixed substitute. Blanks alone count as nothing,
        // while blanks around other characters are kept, as the row with " x " shows.
        QTest::newRow("blank") << QByteArray("   ") << "received_file";
        QTest::newRow("empty") << QByteArray() << "received_file";
        QTest::newRow("dot dot") << QByteArray("..") << "received_file";
        QTest::newRow("surrounding spaces kept") << QByteArray(" x ") << " x ";
        // The length 5 is given explicitly because a plain C string would end at the NUL and the
        // receiver would be sent just "a". Both control characters turn into underscores.
        QTest::newRow("NUL and newline") << QByteArray("a\0b\nc", 5) << "a_b_c";
    }
    void storedNamesAreCleaned()
    {
        QFETCH(QByteArray, sentName);
        QFETCH(QString, storedName);
        startEngine();
        QCOMPARE(sendAccepted(sentName, "data"), QByteArray::fromHex("0101"));
        QCOMPARE(readFile(QDir(saveDir()).filePath(storedName)), QByteArray("data"));
        QTRY_VERIFY(_log->has(TransferStatus::completed));
        QCOMPARE(_log->ofStatus(TransferStatus::completed).first().fileName, storedName);
        // Looks through hidden files and subfolders for exactly one file: the stored one. A
        // leftover temporary, or a second copy under the uncleaned name, would make the last check
        // fail.
        QDirIterator files(saveDir(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        QVERIFY(files.hasNext());
        files.next();
        QVERIFY(!files.hasNext());
    }

    // Sets up three different obstacles for the name a.txt, one for each candidate the receiver
    // tries in turn, so that the first free one is a (3).txt.
    void takenNamesAreNeverOverwritten()
    {
        startEngine();
        const QDir dir(saveDir());
        QFile existing(dir.filePath(QStringLiteral("a.txt")));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("old");
        existing.close();
        // Here a (1).txt itself is free, but its temporary name is taken. The candidate has to be
        // skipped all the same, or the new data would be written into a file that belongs to
        // something else.
        QFile leftover(dir.filePath(FileNames::temporaryName(QStringLiteral("a (1).txt"))));
        QVERIFY(leftover.open(QIODevice::WriteOnly));
        leftover.close();
        // A folder blocks a name just as a file does.
        QVERIFY(dir.mkdir(QStringLiteral("a (2).txt")));

        QCOMPARE(sendAccepted("a.txt", "new"), QByteArray::fromHex("0101"));
        QTRY_VERIFY(_log->has(TransferStatus::completed));
        const TransferEvent completed = _log->ofStatus(TransferStatus::completed).first();
        QCOMPARE(completed.fileName, QStringLiteral("a (3).txt"));
        QCOMPARE(completed.message, dir.filePath(QStringLiteral("a (3).txt")));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("a (3).txt"))), QByteArray("new"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("a.txt"))), QByteArray("old"));
        // The first transferring event already shows the numbered name: it is settled before data
        // is written, not when the file gets its final name.
        QCOMPARE(_log->ofStatus(TransferStatus::transferring).first().fileName,
                 QStringLiteral("a (3).txt"));
    }

    // Names with folders, from a careful or a hostile sender, sent as batches ("batch|name"):
    // every file lands inside the received-files folder under the path given, nothing that was
    // there is changed, nothing is written through a link.
    void folderNamesStayInside_data()
    {
        // The columns are what stands in the save folder beforehand, as a kind and a name ("folder
        // Pictures", "file f", "link l"), the sends in order, and the path expected for each send.
        // The lists for sends and results run in parallel.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QStringList>("sends");
        QTest::addColumn<QStringList>("stored");
        // 200 nested folders. The expected path keeps the first maxDepth of them and then the file
        // name; the levels beyond are left out and the file is still stored.
        const QString deep = QStringLiteral("d/").repeated(200) + QStringLiteral("f");
        const QString deepKept =
            QStringLiteral("d/").repeated(ReceivedFolders::maxDepth) + QStringLiteral("f");
        const QString longPart(300, QLatin1Char('p'));
        const QString longFile = QString(300, QLatin1Char('n')) + QStringLiteral(".txt");
        // A file name must leave room for what the temporary name adds to it. temporaryName({})
        // gives the length of that addition, and 4 is the length of ".txt", so stem, extension and
        // addition together make 255. The extension survives the shortening.
        const QString stem(255 - FileNames::temporaryName({}).size() - 4, QLatin1Char('n'));

        QTest::newRow("kept structure")
            << "" << QStringList{"b|Pictures/2026/beach.jpg", "b|Pictures/a.txt", "b|top.txt"}
            << QStringList{"Pictures/2026/beach.jpg", "Pictures/a.txt", "top.txt"};
        QTest::newRow("climbing") << "" << QStringList{"b|../x"} << QStringList{"x"};
        QTest::newRow("absolute") << "" << QStringList{"b|/etc/x"} << QStringList{"etc/x"};
        // The climbing parts are dropped, not resolved. Resolving a/../../x would lead out of the
        // save folder; dropping both leaves a/x.
        QTest::newRow("climbing inside") << "" << QStringList{"b|a/../../x"} << QStringList{"a/x"};
        QTest::newRow("empty part") << "" << QStringList{"b|a//b"} << QStringList{"a/b"};
        QTest::newRow("dot part") << "" << QStringList{"b|a/./b"} << QStringList{"a/b"};
        QTest::newRow("only dots") << "" << QStringList{"b|.././/"} << QStringList{"received_file"};
        // The name holds no slash and is therefore one part, of which the text after the last
        // backslash remains.
        QTest::newRow("backslashes stay in their part")
            << "" << QStringList{"b|C:\\a\\b.txt"} << QStringList{"b.txt"};
        QTest::newRow("reserved characters per part")
            << "" << QStringList{"b|a:b/c*d"} << QStringList{"a_b/c_d"};
        QTest::newRow("200 levels") << "" << QStringList{"b|" + deep} << QStringList{deepKept};
        // A folder name is cut at maxNameBytes. It needs no reserve for a temporary name, unlike
        // the file name in the next row.
        QTest::newRow("part of 300 bytes")
            << "" << QStringList{"b|" + longPart + "/f"}
            << QStringList{longPart.left(FileNames::maxNameBytes) + "/f"};
        QTest::newRow("file name of 300 bytes")
            << "" << QStringList{"b|" + longFile} << QStringList{stem + ".txt"};
        // The file a is stored first, so the folder wanted by a/b becomes "a (1)". The third send
        // must find the same folder again: the batch remembers which name it was given.
        QTest::newRow("folder where a file of the batch is")
            << "" << QStringList{"b|a", "b|a/b", "b|a/c"}
            << QStringList{"a", "a (1)/b", "a (1)/c"};
        QTest::newRow("file where a folder of the batch is")
            << "" << QStringList{"b|a/b", "b|a"} << QStringList{"a/b", "a (1)"};
        // The folder t was made by this batch and is used again as it is; just the part that
        // collides, a inside t, gets a number.
        QTest::newRow("inner folder where a file is")
            << "" << QStringList{"b|t/a", "b|t/a/b"} << QStringList{"t/a", "t/a (1)/b"};
        // A folder that was there before the batch is not added to. The batch gets a top folder of
        // its own, and its later files, deeper ones included, follow into that same one.
        QTest::newRow("top folder from before")
            << "folder Pictures"
            << QStringList{"b|Pictures/x.jpg", "b|Pictures/2026/y.jpg"}
            << QStringList{"Pictures (1)/x.jpg", "Pictures (1)/2026/y.jpg"};
        QTest::newRow("two sends of one folder")
            << "" << QStringList{"b1|P/x", "b1|P/y", "b2|P/x", "b2|P/y"}
            << QStringList{"P/x", "P/y", "P (1)/x", "P (1)/y"};
        // A resumed batch comes again under its id: the rest joins the folder it made.
        QTest::newRow("a batch resumed after another")
            << "" << QStringList{"b1|P/x", "b2|P/y", "b1|P/z"}
            << QStringList{"P/x", "P (1)/y", "P/z"};
        // An empty id before the bar makes the test send a header without batch fields. With no
        // batch to tie the two files together, the second finds P as a folder from before and goes
        // to "P (1)".
        QTest::newRow("outside a batch each file is its own")
            << "" << QStringList{"|P/x", "|P/y"} << QStringList{"P/x", "P (1)/y"};
        QTest::newRow("top folder is a file") << "file f" << QStringList{"b|f/x"}
                                              << QStringList{"f (1)/x"};
        // The link leads to a folder outside the save folder. Its name counts as taken, so the
        // file goes into a new folder beside it and nothing is written through the link.
        QTest::newRow("top folder is a link out")
            << "link l" << QStringList{"b|l/x"} << QStringList{"l (1)/x"};
    }
    void folderNamesStayInside()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, sends);
        QFETCH(QStringList, stored);
        setAlwaysAccept(true);
        startEngine();
        const QDir dir(saveDir());
        const QDir outside(_home->filePath(QStringLiteral("outside")));
        QVERIFY(QDir().mkpath(outside.path()));
        // Splits "link l" into the kind "link" and the target "l". An empty text gives two empty
        // parts, for which none of the branches below applies.
        const QString kind = before.section(QLatin1Char(' '), 0, 0);
        const QString target = before.section(QLatin1Char(' '), 1);
        if (kind == QLatin1String("folder")) {
            QVERIFY(dir.mkpath(target));
        } else if (kind == QLatin1String("file")) {
            QFile file(dir.filePath(target));
            // Opening for writing creates the file empty and it is closed at the end of the block.
            // Its size of 0 is checked again at the end of the test, to see that nobody wrote into
            // it.
            QVERIFY(file.open(QIODevice::WriteOnly));
        } else if (kind == QLatin1String("link")) {
            QVERIFY(dir.mkpath(QFileInfo(target).path()));
            QVERIFY(QFile::link(outside.path(), dir.filePath(target)));
        }
        // Sorted relative paths of the files at any depth. The iterator does not follow links to
        // folders, so content that ended up outside does not show here and is looked for
        // separately.
        const auto everything = [&] {
            QStringList files;
            QDirIterator it(dir.path(), QDir::Files | QDir::Hidden | QDir::System,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                files.append(dir.relativeFilePath(it.next()));
            }
            files.sort();
            return files;
        };
        // Taken before the first send, so that the final comparison covers what was there already
        // as well as what the sends added.
        const QStringList untouched = everything();

        for (int i = 0; i < sends.size(); ++i) {
            const QString batchId = sends[i].section(QLatin1Char('|'), 0, 0);
            const QString name = sends[i].section(QLatin1Char('|'), 1);
            // The count and the position run over all sends of the row, not per batch: for two
            // batches of two files each the headers say C:4 and I:1 to I:4. The batch id alone
            // decides which files belong together.
            const QString header =
                batchId.isEmpty()
                    ? QStringLiteral("pc")
                    : QStringLiteral("pc|B:%1|C:%2|I:%3").arg(batchId).arg(sends.size()).arg(i + 1);
            // Each file contains its own sent name, which later proves that a stored path holds
            // the data of the right send.
            QCOMPARE(sendAccepted(name.toUtf8(), name.toUtf8(), header),
                     QByteArray::fromHex("0101"));
            // Waits for each completion before the next send. This also makes the i-th completed
            // event belong to the i-th send, which the comparison below depends on.
            QTRY_COMPARE(_log->ofStatus(TransferStatus::completed).size(), i + 1);
        }
        const QList<TransferEvent> completed = _log->ofStatus(TransferStatus::completed);
        QStringList expected = untouched;
        for (int i = 0; i < sends.size(); ++i) {
            QCOMPARE(completed[i].fileName, stored[i]);
            QCOMPARE(completed[i].message, dir.filePath(stored[i]));
            QCOMPARE(readFile(dir.filePath(stored[i])), sends[i].section(QLatin1Char('|'), 1).toUtf8());
            expected.append(stored[i]);
        }
        expected.sort();
        // Equality in both directions: every expected file is there, and nothing else is, be it a
        // temporary file or one under another name.
        QCOMPARE(everything(), expected);
        QVERIFY(outside.isEmpty());
        if (kind == QLatin1String("file")) {
            QCOMPARE(QFileInfo(dir.filePath(target)).size(), 0);
        }
    }

    // Hostile and malformed requests: each is refused cleanly, and the receiver keeps serving.
    void hostileRequests_data()
    {
        // A row that is refused before acceptance expects an empty reply. The rows that begin with
        // an accepted handshake expect the 01 they were already given, and no confirmation after
        // it.
        QTest::addColumn<QByteArray>("request");
        QTest::addColumn<QByteArray>("expectedReply");
        QTest::addColumn<QString>("errorMessage");
        const QByteArray marker = encodeInt32(handshakeMarker);
        const QByteArray accepted = handshake(QStringLiteral("pc"));

        QTest::newRow("first word 0")
            << encodeInt32(0) << QByteArray() << "Exception: Invalid filename length: 0";
        QTest::newRow("first word negative")
            << encodeInt32(-7) << QByteArray() << "Exception: Invalid filename length: -7";
        // One above the largest first word taken as a legacy name length. The name is sent in
        // full, so the refusal is due to the length and not to missing bytes.
        QTest::newRow("first word 1025")
            << encodeInt32(1025) + QByteArray(1025, 'a') << QByteArray()
            << "Exception: Invalid filename length: 1025";
        QTest::newRow("command type 2") << marker + encodeInt32(2) << QByteArray()
                                        << "Exception: Invalid handshake command type: 2";
        // The limit is 65536, and 65537 is refused from the length alone: no header byte follows,
        // so a receiver that waited for the header first would not come to this message.
        QTest::newRow("header longer than 64 KiB")
            << marker + encodeInt32(1) + encodeInt32(64 * 1024 + 1) << QByteArray()
            << "Exception: Invalid header length: 65537";
        QTest::newRow("header length max int")
            << marker + encodeInt32(1) + encodeInt32(2147483647) << QByteArray()
            << "Exception: Invalid header length: 2147483647";
        // C3 opens a two-byte sequence, but 28 is no continuation byte. The text is refused as a
        // whole and not repaired with replacement characters.
        QTest::newRow("header not UTF-8")
            << marker + encodeInt32(1) + encodeInt32(2) + QByteArray("\xc3\x28") << QByteArray()
            << "FormatException: Invalid UTF-8 in received text";
        QTest::newRow("legacy name not UTF-8")
            << encodeInt32(2) + QByteArray("\xff\xfe") << QByteArray()
            << "FormatException: Invalid UTF-8 in received text";
        QTest::newRow("ends inside the marker")
            << QByteArray::fromHex("7FFF") << QByteArray() << "error_unexpected_eof";
        QTest::newRow("ends inside the header")
            << marker + encodeInt32(1) + encodeInt32(10) + QByteArray("abc") << QByteArray()
            << "error_unexpected_eof";
        // After a handshake the name may be longer than in the legacy form: the limit here is
        // 4096, against 1024 there.
        QTest::newRow("name length above 4096")
            << accepted + encodeInt32(4097) << QByteArray::fromHex("01")
            << "Exception: Invalid filename length: 4097";
        QTest::newRow("name length max int")
            << accepted + encodeInt32(2147483647) << QByteArray::fromHex("01")
            << "Exception: Invalid filename length: 2147483647";
        QTest::newRow("name not UTF-8")
            << accepted + encodeInt32(1) + QByteArray("\x80") << QByteArray::fromHex("01")
            << "FormatException: Invalid UTF-8 in received text";
        // The size is a signed 64-bit number, so a negative one can be expressed on the wire and
        // has to be refused before it is used.
        QTest::newRow("negative size")
            << accepted + encodeInt32(1) + "n" + encodeInt64(-1) << QByteArray::fromHex("01")
            << "Exception: Invalid file size: -1";
        QTest::newRow("ends inside the size")
            << accepted + encodeInt32(1) + "n" + QByteArray(3, '\0') << QByteArray::fromHex("01")
            << "error_unexpected_eof";
        QTest::newRow("ends inside the data")
            << accepted + encodeInt32(1) + "n" + encodeInt64(1000) + QByteArray(10, 'd')
            << QByteArray::fromHex("01") << "error_unexpected_eof";
        // The announced 10 MiB are only a claim. One byte arrives, then the connection ends, and
        // the outcome has to be the same as for a small file cut short.
        QTest::newRow("large size, little data")
            << accepted + encodeInt32(1) + "n" + encodeInt64(10 * 1024 * 1024) + "x"
            << QByteArray::fromHex("01") << "error_unexpected_eof";
    }
    void hostileRequests()
    {
        QFETCH(QByteArray, request);
        QFETCH(QByteArray, expectedReply);
        QFETCH(QString, errorMessage);
        startEngine();
        ConsoleCapture console;
        {
            RawPeer peer;
            QVERIFY(peer.connectTo(_port));
            peer.send(request);
            // Requests cut short need our side to end before the receiver can tell.
            QByteArray reply;
            // Malformed requests are refused without further input, so the wait ends early. For a
            // request that is merely too short the receiver goes on waiting; after 500 ms this
            // side hangs up, and that gives it the unexpected end. What has been received so far
            // is put aside before hanging up.
            if (!QTest::qWaitFor(
                    [&] { return peer.isClosed() || _log->has(TransferStatus::error); }, 500)) {
                reply = peer.socket.readAll();
                peer.socket.disconnectFromHost();
            }
            reply += peer.readUntilClosed();
            QCOMPARE(reply, expectedReply);
        }
        QTRY_VERIFY(_log->has(TransferStatus::error));
        const auto errors = _log->ofStatus(TransferStatus::error);
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors.first().message, errorMessage);
        // A request that fails this way names no file and no batch in its error, even if a part of
        // it could be read.
        QCOMPARE(errors.first().fileName, QString());
        QCOMPARE(errors.first().batch(), BatchInfo());
        // The same failure is worded differently in two places: the event carries the key
        // error_unexpected_eof, the console line the readable exception text. Other messages are
        // identical in both.
        QVERIFY(console.lines.contains(QStringLiteral("Desktop receive error: ") +
                                       (errorMessage == QLatin1String("error_unexpected_eof")
                                            ? QStringLiteral("EOFException: Unexpected EOF")
                                            : errorMessage)));
        // Nothing appears under a final name; the receiver is free and still serving.
        QVERIFY(QDir(saveDir()).entryList({QStringLiteral("n")}, QDir::Files).isEmpty());
        // A refused request must not leave the receiver held: a normal transfer goes through
        // directly afterwards.
        QCOMPARE(sendAccepted("after.txt", "ok"), QByteArray::fromHex("0101"));
        QCOMPARE(readFile(QDir(saveDir()).filePath(QStringLiteral("after.txt"))), QByteArray("ok"));
    }

    void interruptedTransferLeavesNoPartFile_data()
    {
        QTest::addColumn<int>("dataSent");
        QTest::addColumn<bool>("pauseBeforeClose");
        // The receiver waits for more with the data in hand, or meets the end right after it.
        QTest::newRow("pause, then close") << 70000 << true;
        QTest::newRow("close at once") << 70000 << false;
        QTest::newRow("close right after the size") << 0 << false;
    }
    void interruptedTransferLeavesNoPartFile()
    {
        QFETCH(int, dataSent);
        QFETCH(bool, pauseBeforeClose);
        startEngine();
        const QDir dir(saveDir());
        // Somebody else's file of the temporary name is never ours to remove.
        {
            // With the temporary name of photo.jpg taken, the transfer below has to use photo
            // (1).jpg. That keeps the foreign file apart from the receiver's own temporary, the
            // one it must clean up.
            QFile foreign(dir.filePath(FileNames::temporaryName(QStringLiteral("photo.jpg"))));
            QVERIFY(foreign.open(QIODevice::WriteOnly));
            foreign.write("foreign");
        }
        {
            RawPeer peer;
            QVERIFY(peer.connectTo(_port));
            peer.send(handshake(QStringLiteral("pc")));
            QCOMPARE(peer.readBytes(1), QByteArray::fromHex("01"));
            // Length, name and size take 4 + 9 + 8 = 21 bytes. With 70000 data bytes the file is
            // cut at 70 percent; with 0 the connection ends directly after the size, when the
            // temporary exists but is still empty.
            peer.send(
                secondFlight("photo.jpg", QByteArray(100000, 'p')).left(4 + 9 + 8 + dataSent));
            QVERIFY(peer.socket.flush());
            // Shows that the receiver has really begun. Without it the end could come before a
            // file was made, and there would be nothing to clean up.
            QTRY_VERIFY(dir.exists(FileNames::temporaryName(QStringLiteral("photo (1).jpg"))));
            if (pauseBeforeClose) {
                QTRY_VERIFY(QFileInfo(dir.filePath(FileNames::temporaryName(
                                          QStringLiteral("photo (1).jpg"))))
                                .size() > 0);
            }
        }
        QTRY_VERIFY(_log->has(TransferStatus::error));
        QCOMPARE(_log->ofStatus(TransferStatus::error).first().message,
                 QStringLiteral("error_unexpected_eof"));
        // Exactly one file remains, the foreign one, hidden files counted too. The receiver's own
        // temporary has gone with the failed transfer.
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden),
                 QStringList{FileNames::temporaryName(QStringLiteral("photo.jpg"))});
        QCOMPARE(readFile(dir.filePath(FileNames::temporaryName(QStringLiteral("photo.jpg")))),
                 QByteArray("foreign"));
        // Nothing shifts the name of the next file.
        QCOMPARE(sendAccepted("photo.jpg", "whole"), QByteArray::fromHex("0101"));
        // The name is photo (1).jpg once more, since the foreign file still blocks the plain name.
        // Had the failed transfer kept its claim, this file would have become photo (2).jpg.
        QCOMPARE(readFile(dir.filePath(QStringLiteral("photo (1).jpg"))), QByteArray("whole"));
    }

    // Cancel mid-file: the unfinished file goes, nothing is stored, the sender never hears the
    // confirmation, and the receiver is free for the next sender at once.
    void cancelledReceiveLeavesNothingBehind()
    {
        startEngine();
        const QDir dir(saveDir());
        // With nothing being received the call answers false; the same is expected again below,
        // once the cancelled transfer is gone.
        QVERIFY(!_service->cancelReceive());
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        peer.send(handshake(QStringLiteral("pc|B:7-1|C:2|I:1")));
        QCOMPARE(peer.readBytes(1), QByteArray::fromHex("01"));
        // 4 + 7 + 8 bytes precede the data, of which 150000 out of 400000 are sent. The receiver
        // is therefore still waiting for data when the cancel comes.
        peer.send(secondFlight("big.bin", QByteArray(400000, 'b')).left(4 + 7 + 8 + 150000));
        QVERIFY(peer.socket.flush());
        const QString part = dir.filePath(FileNames::temporaryName(QStringLiteral("big.bin")));
        // Waits until data has reached the disk, so that the cancel has a partly written file to
        // remove.
        QTRY_VERIFY(QFileInfo(part).size() > 0);

        QVERIFY(_service->cancelReceive());
        // Closed without the confirmation byte: to the sender the file did not arrive.
        QCOMPARE(peer.readUntilClosed(), QByteArray());
        QTRY_VERIFY(_log->has(TransferStatus::error));
        const TransferEvent error = _log->ofStatus(TransferStatus::error).first();
        QCOMPARE(error.message, QString(receiveCancelledMessage));
        QCOMPARE(error.batch(), (BatchInfo{QStringLiteral("7-1"), 2, 1}));
        QVERIFY(!_log->has(TransferStatus::completed));
        QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList{});
        QVERIFY(!_service->cancelReceive());

        QCOMPARE(sendAccepted("next.txt", "n"), QByteArray::fromHex("0101"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("next.txt"))), QByteArray("n"));
        // The cancelled transfer is reported once. Neither the second cancel nor the transfer
        // after it adds another error.
        QCOMPARE(_log->ofStatus(TransferStatus::error).size(), 1);
    }

    // A real sender whose file is cut by the receiver's Cancel reports a failed send.
    void cancelledReceiveFailsTheSender()
    {
        startEngine();
        TransferService sender(senderConfig());
        EventLog senderLog(sender);
        // Large enough to be still on its way when the receiver first reports progress.
        const QString source = _home->filePath(QStringLiteral("large.bin"));
        {
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Setting the length writes no data, so the 2 GiB cost hardly any time. The cast is
            // needed because 2 << 30 does not fit an int.
            QVERIFY(file.resize(qint64(2) << 30));
        }
        // The last arguments are the number of files in the batch, the batch id and the position
        // of this file in it; a single file without a batch has 1, an empty id and 1.
        QVERIFY(sender.sendFile(source, QStringLiteral("127.0.0.1"), 1, QString(), 1));
        QTRY_VERIFY(_log->has(TransferStatus::transferring));
        QVERIFY(_service->cancelReceive());
        QTRY_VERIFY_WITH_TIMEOUT(senderLog.has(TransferStatus::error), 20000);
        QVERIFY(!senderLog.has(TransferStatus::completed));
        // Awaited, because the two engines finish on their own and the sender's error says nothing
        // about when the receiver has removed its temporary.
        QTRY_COMPARE(QDir(saveDir()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }

    // A real sender that gives up at once (still connecting) or while its request waits: both
    // sides end long before the decision's limit, nothing is stored, and the receiver is free.
    void cancelledSenderEndsBothSides_data()
    {
        QTest::addColumn<bool>("whileAsked");
        QTest::newRow("while connecting") << false;
        QTest::newRow("while asked") << true;
    }
    void cancelledSenderEndsBothSides()
    {
        QFETCH(bool, whileAsked);
        setAlwaysAccept(false);
        TransferServiceConfig config;
        // Much longer than the 5 seconds waited for below, so an end seen there comes from the
        // sender's cancel and not from the time limit.
        config.decisionTimeout = 60s;
        startEngine(config);
        TransferService sender(senderConfig());
        EventLog senderLog(sender);
        const QString source = _home->filePath(QStringLiteral("a.txt"));
        QVERIFY(!writeRandomFile(source, 3).isEmpty());
        QVERIFY(sender.sendFile(source, QStringLiteral("127.0.0.1"), 1, QString(), 1));
        if (whileAsked) {
            QTRY_COMPARE(connecting(QStringLiteral("CONNECT_REQUEST")).size(), 1);
        }

        // In the row "while connecting" this follows sendFile() with no turn of the event loop
        // between them, so the connection is not made yet. In the other row the request is already
        // in front of the user.
        QVERIFY(sender.cancelTransfer());
        QTRY_VERIFY_WITH_TIMEOUT(senderLog.has(TransferStatus::error), 5000);
        // Before the request went out there is no connection to lose.
        QCOMPARE(senderLog.ofStatus(TransferStatus::error).first().message,
                 whileAsked ? QStringLiteral("EOFException: Unexpected EOF")
                            : QStringLiteral("Exception: Send cancelled before the connection "
                                             "was made"));
        QCOMPARE(sender.activeSendCount(), 0);
        // Compares the number of ended questions with the number asked, not with a fixed 1: if the
        // sender gave up before its request was read, there was no question and both are 0.
        QTRY_COMPARE_WITH_TIMEOUT(connecting(QStringLiteral("CONNECT_REQUEST_ENDED")).size(),
                                  connecting(QStringLiteral("CONNECT_REQUEST")).size(), 5000);
        // Whatever the user answers now reaches nobody.
        _service->respondToHandshake(true);
        QTest::qWait(200);
        QVERIFY(!senderLog.has(TransferStatus::completed));
        QVERIFY(!_log->has(TransferStatus::transferring));
        QCOMPARE(QDir(saveDir()).entryList(QDir::Files | QDir::Hidden), QStringList{});
        setAlwaysAccept(true);
        QCOMPARE(sendAccepted("next.txt", "n"), QByteArray::fromHex("0101"));
    }

    void silentSenderTimesOut_data()
    {
        QTest::addColumn<QByteArray>("request");
        QTest::newRow("before the request") << QByteArray();
        QTest::newRow("inside the header") << encodeInt32(handshakeMarker) + encodeInt32(1);
        // left(27) applies to the second part alone: 4 + 5 + 8 bytes up to the end of the size,
        // then 10 of the 100 data bytes. The transfer is accepted and under way when the sender
        // goes silent.
        QTest::newRow("inside the data")
            << handshake(QStringLiteral("pc")) +
                   secondFlight("s.bin", QByteArray(100, 's')).left(27);
    }
    void silentSenderTimesOut()
    {
        QFETCH(QByteArray, request);
        TransferServiceConfig config;
        // Short enough for a quick test. The same limit has to take effect in each of the three
        // stages: before the request, within it, and within the data.
        config.stallTimeout = 300ms;
        startEngine(config);
        RawPeer stalled;
        QVERIFY(stalled.connectTo(_port));
        stalled.send(request);
        QTRY_VERIFY_WITH_TIMEOUT(_log->has(TransferStatus::error), 5000);
        QVERIFY(_log->ofStatus(TransferStatus::error)
                    .first()
                    .message.contains(QStringLiteral("timed out")));
        QTRY_VERIFY(stalled.isClosed());
        // The stalled connection no longer holds the receiver.
        QCOMPARE(sendAccepted("next.txt", "n"), QByteArray::fromHex("0101"));
    }

    void userDecides_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted") << true;
        QTest::newRow("rejected") << false;
    }
    void userDecides()
    {
        QFETCH(bool, accept);
        setAlwaysAccept(false);
        startEngine();
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        peer.send(handshake(QStringLiteral("ann|B:7-0|C:1|I:1")));
        // A request with batch fields logs two connecting events, first one without a message and
        // then the question. Waiting for the last one to be CONNECT_REQUEST steps over the first.
        QTRY_VERIFY(!_log->ofStatus(TransferStatus::connecting).isEmpty() &&
                    _log->ofStatus(TransferStatus::connecting).last().message ==
                        QLatin1String("CONNECT_REQUEST"));
        const TransferEvent request = _log->ofStatus(TransferStatus::connecting).last();
        QCOMPARE(request.fileName, QStringLiteral("ann"));
        QCOMPARE(request.batchId, QStringLiteral("7-0"));
        // Nothing may be sent to the peer before the user decides; a byte at this point would
        // already be an answer.
        QVERIFY(peer.socket.bytesAvailable() == 0);

        _service->respondToHandshake(accept);
        QCOMPARE(peer.readBytes(1), QByteArray(1, accept ? 1 : 2));
        if (accept) {
            peer.send(secondFlight("yes.txt", "y"));
            QCOMPARE(peer.readUntilClosed(), QByteArray::fromHex("01"));
            QTRY_VERIFY(_log->has(TransferStatus::completed));
            // CONNECT_REQUEST_ENDED is kept for questions that went away without the user's
            // answer, so an accepted one must not produce it.
            QVERIFY(connecting(QStringLiteral("CONNECT_REQUEST_ENDED")).isEmpty());
        } else {
            QCOMPARE(peer.readUntilClosed(), QByteArray());
            // The user's own refusal: nothing failed.
            QTest::qWait(50);
            QVERIFY(!_log->has(TransferStatus::error));
        }
    }

    void unansweredRequestIsRejectedAfterTheLimit()
    {
        setAlwaysAccept(false);
        TransferServiceConfig config;
        config.decisionTimeout = 300ms;
        startEngine(config);
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        peer.send(handshake(QStringLiteral("late")));
        // The sender gets the same byte as for a refusal by the user. The read is given 5 seconds,
        // far above the limit of 300 ms.
        QCOMPARE(peer.readBytes(1, 5000), QByteArray::fromHex("02"));
        QCOMPARE(peer.readUntilClosed(), QByteArray());
        // A late answer changes nothing, and the next request is asked anew.
        _service->respondToHandshake(true);
        RawPeer next;
        QVERIFY(next.connectTo(_port));
        next.send(handshake(QStringLiteral("next")));
        QTRY_COMPARE(_log->ofStatus(TransferStatus::connecting).last().fileName,
                     QStringLiteral("next"));
        // The late yes must not be kept for whoever comes next: the new request gets no byte until
        // it is answered itself.
        QCOMPARE(next.socket.bytesAvailable(), 0);
        _service->respondToHandshake(false);
        QCOMPARE(next.readBytes(1), QByteArray::fromHex("02"));
    }

    // First come, first served: while a request waits for the user, every other request is
    // answered busy at once, whatever its name, and the waiting one can still be answered. The
    // user hears once per address that someone else tried.
    void waitingRequestIsNeverTakenOver()
    {
        setAlwaysAccept(false);
        TransferServiceConfig config;
        // Long enough that the waiting request cannot run out during the test; only the answer at
        // the end may settle it.
        config.decisionTimeout = 20s;
        startEngine(config);
        RawPeer first;
        // The requests belong to the engine, not to this list. A QPointer turns null when its
        // object is deleted, so an ended request is not reached through a dangling pointer.
        QList<QPointer<IncomingRequest>> handedOut;
        connect(_service.get(), &TransferService::requestAsked, this,
                [&handedOut](IncomingRequest *request) { handedOut.append(request); });
        QVERIFY(first.connectTo(_port));
        first.send(handshake(QStringLiteral("ann|B:1-0|C:1|I:1")));
        QTRY_COMPARE(connecting(QStringLiteral("CONNECT_REQUEST")).size(), 1);
        const RequestId asked = connecting(QStringLiteral("CONNECT_REQUEST")).first().request;
        QVERIFY(asked.isValid());
        QTRY_COMPARE(handedOut.size(), 1);
        QCOMPARE(handedOut.first()->facts().request, asked);

        // The same name, another name, and the same again: each told busy, none asked.
        for (const QString &header : {QStringLiteral("ann|B:1-0|C:1|I:1"),
                                      QStringLiteral("mallory"), QStringLiteral("ann")}) {
            RawPeer other;
            QVERIFY(other.connectTo(_port));
            other.send(handshake(header));
            QCOMPARE(other.readBytes(1), QByteArray::fromHex("03"));
            QCOMPARE(other.readUntilClosed(), QByteArray());
        }
        QTRY_COMPARE(connecting(QStringLiteral("CONNECT_REQUEST_BUSY")).size(), 1);
        QCOMPARE(connecting(QStringLiteral("CONNECT_REQUEST_BUSY")).first().fileName,
                 QStringLiteral("ann"));
        QCOMPARE(connecting(QStringLiteral("CONNECT_REQUEST")).size(), 1);
        QVERIFY(connecting(QStringLiteral("CONNECT_REQUEST_ENDED")).isEmpty());
        // Only the first is handed out to be answered, and none of the refused ones counts as
        // accepted.
        QCOMPARE(handedOut.size(), 1);
        // The accepted flag may appear on events of the waiting request alone, so the refused
        // connections cannot be mistaken for a transfer in progress.
        for (const TransferEvent &event : _log->events) {
            QVERIFY(event.request == asked || !event.accepted);
        }
        QTest::qWait(50);
        QCOMPARE(first.socket.bytesAvailable(), 0);

        // The first answer counts and returns true. A second one, even the opposite, returns false
        // and changes nothing: the sender still reads 01.
        QVERIFY(handedOut.first()->answer(true));
        QVERIFY(!handedOut.first()->answer(false));
        QCOMPARE(first.readBytes(1), QByteArray::fromHex("01"));
        first.send(secondFlight("first.txt", "1"));
        QCOMPARE(first.readUntilClosed(), QByteArray::fromHex("01"));
        QVERIFY(QFile::exists(QDir(saveDir()).filePath(QStringLiteral("first.txt"))));
    }

    // Connections that never speak are pushed out to make room, never the request that waits.
    void silentConnectionsNeverEndAWaitingRequest()
    {
        setAlwaysAccept(false);
        TransferServiceConfig config;
        config.decisionTimeout = 20s;
        startEngine(config);
        RawPeer waiting;
        QVERIFY(waiting.connectTo(_port));
        waiting.send(handshake(QStringLiteral("real")));
        QTRY_COMPARE(connecting(QStringLiteral("CONNECT_REQUEST")).size(), 1);

        // 64 silent connections from 8 addresses, twice over.
        std::vector<std::unique_ptr<QTcpSocket>> silent;
        for (int i = 0; i < 128; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            QVERIFY(socket->bind(QHostAddress(QStringLiteral("127.0.0.%1").arg(2 + i % 8))));
            socket->connectToHost(QHostAddress::LocalHost, _port);
            // Kept open until the end of the test; a socket that was destroyed here would free its
            // place by itself and there would be nothing to push out.
            silent.push_back(std::move(socket));
        }
        // Gives the event loop time to make the connections and the engine time to deal with them,
        // before the check that the waiting request is untouched.
        QTest::qWait(1500);
        QVERIFY(connecting(QStringLiteral("CONNECT_REQUEST_ENDED")).isEmpty());
        QCOMPARE(waiting.socket.state(), QAbstractSocket::ConnectedState);
        // Their ends are no receive the screens follow.
        for (const TransferEvent &event : _log->events) {
            QVERIFY(!event.accepted);
        }
        _service->respondToHandshake(true);
        QCOMPARE(waiting.readBytes(1), QByteArray::fromHex("01"));
        waiting.send(secondFlight("real.txt", "r"));
        QCOMPARE(waiting.readUntilClosed(), QByteArray::fromHex("01"));
    }

    // One "yes" to a request at a position outside the batch answers that request alone: after
    // position 0, file 1 is asked again (and its "yes" then covers file 2). A first request at
    // position 0 followed by positions 1 and 2 stored three files on one "yes" before.
    void acceptanceOutsideTheBatchCoversNothingElse()
    {
        setAlwaysAccept(false);
        startEngine();
        // With C:2 the valid positions are 1 and 2, so position 0 lies outside the batch although
        // the id is the same.
        for (const int index : {0, 1, 2}) {
            RawPeer peer;
            QVERIFY(peer.connectTo(_port));
            peer.send(handshake(QStringLiteral("pc|B:z-0|C:2|I:%1").arg(index)));
            // Positions 0 and 1 each raise a question, which makes the count 1 and then 2.
            // Position 2 is not answered here: it has to be accepted on the strength of the yes to
            // position 1, or the read below gets nothing.
            if (index < 2) {
                QTRY_COMPARE(connecting(QStringLiteral("CONNECT_REQUEST")).size(), index + 1);
                _service->respondToHandshake(true);
            }
            QCOMPARE(peer.readBytes(1), QByteArray::fromHex("01"));
            peer.send(secondFlight("f" + QByteArray::number(index), "x"));
            QCOMPARE(peer.readUntilClosed(), QByteArray::fromHex("01"));
        }
        QCOMPARE(connecting(QStringLiteral("CONNECT_REQUEST")).size(), 2);
        QCOMPARE(connecting(QStringLiteral("AUTO_ACCEPTED")).size(), 1);
    }

    // However a request ends without the user's answer, it is announced once with its sender and
    // batch, and a later answer reaches nobody.
    void unansweredRequestEndsOnce_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("decision time-out") << "timeout";
        QTest::newRow("sender hangs up") << "hang-up";
        QTest::newRow("sender half-closes") << "half-close";
        QTest::newRow("legacy sender hangs up") << "legacy hang-up";
    }
    void unansweredRequestEndsOnce()
    {
        QFETCH(QString, how);
        setAlwaysAccept(false);
        TransferServiceConfig config;
        // Only the time-out row may end by the limit; the others must end well before it.
        config.decisionTimeout = how == QLatin1String("timeout") ? 300ms : 30s;
        startEngine(config);
        const bool legacy = how.startsWith(QLatin1String("legacy"));
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        peer.send(legacy ? legacyRequest("a.txt", "abc")
                         : handshake(QStringLiteral("ann|B:7-0|C:3|I:2")));
        QTRY_COMPARE(connecting(QStringLiteral("CONNECT_REQUEST")).size(), 1);
        if (how.endsWith(QLatin1String("hang-up"))) {
            // abort() drops the connection at once, whereas disconnectFromHost() below first sends
            // what is still waiting to be written. Both have to end the question.
            peer.socket.abort();
        } else if (how == QLatin1String("half-close")) {
            peer.socket.disconnectFromHost();
        }
        QTRY_COMPARE(connecting(QStringLiteral("CONNECT_REQUEST_ENDED")).size(), 1);
        const TransferEvent ended = connecting(QStringLiteral("CONNECT_REQUEST_ENDED")).first();
        const TransferEvent asked = connecting(QStringLiteral("CONNECT_REQUEST")).first();
        QCOMPARE(ended.direction, TransferDirection::receive);
        QCOMPARE(ended.fileName, asked.fileName);
        QCOMPARE(ended.batch(), asked.batch());
        if (!legacy) {
            QCOMPARE(ended.fileName, QStringLiteral("ann"));
            QCOMPARE(ended.batch(), (BatchInfo{QStringLiteral("7-0"), 3, 2}));
        }
        // In this row alone the peer is still connected, so it alone can be told; it gets the
        // refusal byte.
        if (how == QLatin1String("timeout")) {
            QCOMPARE(peer.readBytes(1), QByteArray::fromHex("02"));
        }

        _service->respondToHandshake(true);
        QTest::qWait(100);
        QCOMPARE(connecting(QStringLiteral("CONNECT_REQUEST_ENDED")).size(), 1);
        QVERIFY(!_log->has(TransferStatus::transferring));
        // The receiver is free for the next sender.
        setAlwaysAccept(true);
        QCOMPARE(sendAccepted("next.txt", "n"), QByteArray::fromHex("0101"));
    }

    // A transfer holds the receiver from its acceptance, not from its first data byte: the first
    // peer has sent no file yet while the others are turned away. Two of them are tried because
    // the end of the first busy connection must not release a hold that is not its own.
    void busyBelongsToTheAcceptedTransfer()
    {
        startEngine();
        ConsoleCapture console;
        RawPeer first;
        QVERIFY(first.connectTo(_port));
        first.send(handshake(QStringLiteral("first")));
        QCOMPARE(first.readBytes(1), QByteArray::fromHex("01"));

        // While the accepted transfer runs, every further request is busy, also after a busy
        // request has ended.
        for (int attempt = 0; attempt < 2; ++attempt) {
            RawPeer other;
            QVERIFY(other.connectTo(_port));
            other.send(handshake(QStringLiteral("other")));
            QCOMPARE(other.readBytes(1), QByteArray::fromHex("03"));
            QCOMPARE(other.readUntilClosed(), QByteArray());
        }
        // Answered busy by this side: a console line each, no failed transfer to report.
        QTRY_COMPARE(
            console.lines.count(QStringLiteral(
                "Desktop receive error: Exception: Connection request handshake status: 3")),
            2);
        QVERIFY(!_log->has(TransferStatus::error));

        first.send(secondFlight("first.txt", "1"));
        QCOMPARE(first.readUntilClosed(), QByteArray::fromHex("01"));
        // The hold ends with the first transfer, so the next sender is accepted without delay.
        QCOMPARE(sendAccepted("second.txt", "2"), QByteArray::fromHex("0101"));
    }

    // A failed transfer's error names its batch, so that the screens can tell whose it is.
    void errorOfAnAcceptedTransferCarriesItsBatch()
    {
        startEngine();
        {
            RawPeer peer;
            QVERIFY(peer.connectTo(_port));
            peer.send(handshake(QStringLiteral("pc|B:5-2|C:4|I:3")));
            QCOMPARE(peer.readBytes(1), QByteArray::fromHex("01"));
            // A name of one byte, 1000 bytes announced and 10 sent. Leaving the block closes the
            // peer and cuts the file short.
            peer.send(encodeInt32(1) + "n" + encodeInt64(1000) + QByteArray(10, 'd'));
            // Closing before this event could end the connection before the transfer had begun,
            // and the error would then be that of a mere request.
            QTRY_VERIFY(_log->has(TransferStatus::transferring));
        }
        QTRY_VERIFY(_log->has(TransferStatus::error));
        const TransferEvent error = _log->ofStatus(TransferStatus::error).first();
        QCOMPARE(error.message, QStringLiteral("error_unexpected_eof"));
        QCOMPARE(error.batch(), (BatchInfo{QStringLiteral("5-2"), 4, 3}));
    }

    void tricklingSenderTimesOut_data()
    {
        // What is sent at once before the slow part begins. It is empty where the request itself
        // is to be slow, and a complete accepted request where the file data is.
        QTest::addColumn<QByteArray>("whole");
        QTest::addColumn<QByteArray>("trickled");
        // Makes the request over 200 bytes long. At one byte every 50 ms it would take more than
        // 10 seconds, far beyond the 800 ms allowed for a request.
        const QString longName(200, QLatin1Char('n'));
        QTest::newRow("request header") << QByteArray() << handshake(longName);
        QTest::newRow("legacy name")
            << QByteArray() << legacyRequest(longName.toUtf8(), QByteArray(10, 'd'));
        QTest::newRow("file data")
            << handshake(QStringLiteral("pc")) << secondFlight("t.bin", QByteArray(1 << 20, 't'));
    }
    void tricklingSenderTimesOut()
    {
        QFETCH(QByteArray, whole);
        QFETCH(QByteArray, trickled);
        TransferServiceConfig config;
        // One byte every 50 ms never stalls, but never brings a request or 64 KiB in time.
        config.stallTimeout = 10s;
        config.requestTimeout = 800ms;
        // In a window of 800 ms the drip brings about 16 bytes, hopelessly below the least amount
        // of data asked for. A limit on silence alone would let such a sender hold the receiver
        // for hours.
        config.dataFloorWindow = 800ms;
        startEngine(config);
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        peer.send(whole);
        if (!whole.isEmpty()) {
            QCOMPARE(peer.readBytes(1), QByteArray::fromHex("01"));
        }
        QTimer drip;
        qsizetype next = 0;
        // Sends the next single byte at each tick. The socket is given as context object, so the
        // connection to the timer ends with it.
        connect(&drip, &QTimer::timeout, &peer.socket, [&] { peer.send(trickled.mid(next++, 1)); });
        drip.start(50);
        // The 6 seconds stay below the stall limit of 10, so the time-out seen here must come from
        // the limit on the request or on the data rate.
        QTRY_VERIFY_WITH_TIMEOUT(_log->has(TransferStatus::error), 6000);
        QVERIFY2(_log->ofStatus(TransferStatus::error)
                     .first()
                     .message.contains(QStringLiteral("timed out")),
                 qPrintable(_log->ofStatus(TransferStatus::error).first().message));
        QTRY_VERIFY(peer.isClosed());
        drip.stop();
        // The trickling connection no longer holds the receiver.
        QCOMPARE(sendAccepted("next.txt", "n"), QByteArray::fromHex("0101"));
    }

    // Always-accept switched on while a request waits does not jump the queue; each accepted
    // transfer holds the receiver until it ends.
    void busyCountsEveryAcceptedTransfer()
    {
        setAlwaysAccept(false);
        startEngine();
        RawPeer asked;
        QVERIFY(asked.connectTo(_port));
        asked.send(handshake(QStringLiteral("asked")));
        QTRY_VERIFY(!_log->ofStatus(TransferStatus::connecting).isEmpty() &&
                    _log->ofStatus(TransferStatus::connecting).last().message ==
                        QLatin1String("CONNECT_REQUEST"));
        // Changes how later requests are treated while one is already waiting. The waiting one is
        // not accepted by the switch; it still needs the answer given below.
        setAlwaysAccept(true);
        RawPeer automatic;
        QVERIFY(automatic.connectTo(_port));
        automatic.send(handshake(QStringLiteral("automatic")));
        // Busy although always-accept is on: the waiting request holds the receiver, and that is
        // looked at before automatic acceptance.
        QCOMPARE(automatic.readBytes(1), QByteArray::fromHex("03"));
        _service->respondToHandshake(true);
        QCOMPARE(asked.readBytes(1), QByteArray::fromHex("01"));

        RawPeer third;
        QVERIFY(third.connectTo(_port));
        third.send(handshake(QStringLiteral("third")));
        // The hold passes from the question to the accepted transfer without a gap in which a
        // third sender could get in.
        QCOMPARE(third.readBytes(1), QByteArray::fromHex("03"));

        asked.send(secondFlight("asked.txt", "b"));
        QCOMPARE(asked.readUntilClosed(), QByteArray::fromHex("01"));
        QCOMPARE(sendAccepted("fourth.txt", "4"), QByteArray::fromHex("0101"));
    }

    // A folder that cannot take the file never refuses by itself: the request reaches the user
    // (always-accept or not); an acceptance while it still cannot is refused on the wire and
    // told, and nothing is written; a folder chosen meanwhile takes the file.
    void unusableFolderIsAskedAbout_data()
    {
        QTest::addColumn<bool>("legacy");
        QTest::addColumn<bool>("chooseAnother");
        QTest::newRow("handshake form, still unusable") << false << false;
        QTest::newRow("legacy form, still unusable") << true << false;
        QTest::newRow("handshake form, another folder chosen") << false << true;
    }
    void unusableFolderIsAskedAbout()
    {
        QFETCH(bool, legacy);
        QFETCH(bool, chooseAnother);
        startEngine();
        const QString gone = _home->filePath(QStringLiteral("gone"));
        // The folder does not exist, and the engine was started with a good one, so it must notice
        // when the request comes.
        _service->setSaveDirectory(gone);
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        peer.send(legacy ? legacyRequest("a.txt", "abc") : handshake(QStringLiteral("pc")));
        QTRY_COMPARE(connecting(QStringLiteral("CONNECT_REQUEST")).size(), 1);
        // Always-accept is on in this test. That a question appears all the same shows the
        // unusable folder overriding it.
        QVERIFY(connecting(QStringLiteral("AUTO_ACCEPTED")).isEmpty());
        const QString other = _home->filePath(QStringLiteral("other"));
        if (chooseAnother) {
            QVERIFY(QDir().mkpath(other));
            _service->setSaveDirectory(other);
        }
        // The folder is looked at again at this moment, not just when the request arrived. That is
        // how a folder chosen in the meantime can take the file, and why a yes with the folder
        // still missing turns into a refusal.
        _service->respondToHandshake(true);
        if (chooseAnother) {
            QCOMPARE(peer.readBytes(1), QByteArray::fromHex("01"));
            peer.send(secondFlight("a.txt", "abc"));
            QCOMPARE(peer.readUntilClosed(), QByteArray::fromHex("01"));
            QVERIFY(QFile::exists(QDir(other).filePath(QStringLiteral("a.txt"))));
        } else {
            // A handshake sender is told with 02 in spite of the user's yes. The legacy form has
            // no byte for a refusal, so there the connection simply closes.
            QCOMPARE(peer.readUntilClosed(), legacy ? QByteArray() : QByteArray::fromHex("02"));
            QTRY_VERIFY(_log->has(TransferStatus::error));
            const TransferEvent error = _log->ofStatus(TransferStatus::error).first();
            QVERIFY2(error.message.contains(gone), qPrintable(error.message));
            // The user did accept, so the failure belongs to a transfer the screens follow and is
            // marked that way, unlike a request that was merely refused.
            QVERIFY(error.accepted);
        }
        // Never made behind the user's back.
        QVERIFY(!QFileInfo::exists(gone));
    }

    void destroyedEngineEndsItsConnections_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("idle connection") << "idle";
        QTest::newRow("waiting for the user") << "asking";
        QTest::newRow("in the middle of the data") << "data";
    }
    void destroyedEngineEndsItsConnections()
    {
        QFETCH(QString, stage);
        // Automatic acceptance is off only for the stage that has to stop at the question; the
        // data stage needs it to get its 01.
        setAlwaysAccept(stage != QLatin1String("asking"));
        startEngine();
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        if (stage == QLatin1String("asking")) {
            peer.send(handshake(QStringLiteral("pc")));
            QTRY_VERIFY(!_log->ofStatus(TransferStatus::connecting).isEmpty() &&
                        _log->ofStatus(TransferStatus::connecting).last().message ==
                            QLatin1String("CONNECT_REQUEST"));
        } else if (stage == QLatin1String("data")) {
            peer.send(handshake(QStringLiteral("pc")));
            QCOMPARE(peer.readBytes(1), QByteArray::fromHex("01"));
            peer.send(secondFlight("half.bin", QByteArray(100000, 'h')).left(50000));
            QTRY_VERIFY(QFileInfo(QDir(saveDir()).filePath(
                                      FileNames::temporaryName(QStringLiteral("half.bin"))))
                            .size() > 0);
        } else {
            // Lets the engine take the connection before it is destroyed; this peer has sent
            // nothing that could be waited for.
            QTest::qWait(50);
        }
        _log.reset();
        // Destroying the engine must close its connections and remove the unfinished file. No
        // later turn of the event loop may be needed for the file, while the peer learns of the
        // close through its own socket.
        _service.reset();
        QTRY_VERIFY(peer.isClosed());
        QCOMPARE(QDir(saveDir()).entryList(QDir::Files), QStringList());
    }

    // One engine that sends to itself: going, it ends its send and its receive together, with
    // the question between them, and nothing of the file stays.
    void destroyedEngineEndsItsSendToItself_data()
    {
        QTest::addColumn<bool>("asking");
        QTest::newRow("waiting for the user") << true;
        QTest::newRow("in the middle of the data") << false;
    }
    void destroyedEngineEndsItsSendToItself()
    {
        QFETCH(bool, asking);
        setAlwaysAccept(!asking);
        startEngine();
        const QString source = _home->filePath(QStringLiteral("self.bin"));
        {
            // Sparse: read at once, and never written out here.
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Large enough to be still under way when the temporary file first shows data, so the
            // engine is destroyed in mid-transfer.
            QVERIFY(file.resize(qint64(1024) * 1024 * 1024));
        }
        const FileSend::Handle send =
            _service->send(source, QStringLiteral("127.0.0.1"), 1, QString(), 1);
        // Set up before the engine goes, because the signal may be emitted during its destruction.
        // The handle is held here until the end of the test, beyond the engine's life.
        QSignalSpy finished(send.get(), &FileSend::finished);
        if (asking) {
            QTRY_VERIFY(!connecting(QStringLiteral("CONNECT_REQUEST")).isEmpty());
        } else {
            QTRY_VERIFY(QFileInfo(QDir(saveDir()).filePath(
                                      FileNames::temporaryName(QStringLiteral("self.bin"))))
                            .size() > 0);
        }
        _log.reset();
        _service.reset();
        QTRY_COMPARE(finished.size(), 1);
        // The signal's first argument tells whether the file was delivered. A send cut off by the
        // engine's end must report failure, and only once.
        QCOMPARE(finished.first().first().toBool(), false);
        // The unfinished file's temporary included.
        QCOMPARE(QDir(saveDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    void legacyRequestIsDecidedWithTheSenderAddress()
    {
        setAlwaysAccept(false);
        startEngine();
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        peer.send(legacyRequest("legacy.txt", "abc"));
        QTRY_VERIFY(_log->ofStatus(TransferStatus::connecting).size() == 1);
        const TransferEvent request = _log->ofStatus(TransferStatus::connecting).first();
        QCOMPARE(request.message, QStringLiteral("CONNECT_REQUEST"));
        // The legacy form brings no sender name, so the address takes its place in the event; the
        // name of the offered file is not what is shown here.
        QCOMPARE(request.fileName, QStringLiteral("127.0.0.1"));
        _service->respondToHandshake(false);
        // A legacy sender learns of the refusal by the close alone; any byte here could be read as
        // the confirmation.
        QCOMPARE(peer.readUntilClosed(), QByteArray());
        QVERIFY(!QFile::exists(QDir(saveDir()).filePath(QStringLiteral("legacy.txt"))));
        // Refused by the user: no failed transfer to report.
        QTest::qWait(50);
        QVERIFY(!_log->has(TransferStatus::error));
    }

    void oneDecisionForTheWholeBatch()
    {
        setAlwaysAccept(false);
        startEngine();
        TransferServiceConfig senderConfig;
        senderConfig.transferPort = _port;
        senderConfig.discoveryPort = freeUdpPort();
        TransferService sender(senderConfig);
        EventLog sent(sender);
        // Counts the questions put to the user so far. Automatic acceptances have the same status
        // but another message and add 0.
        const auto requests = [this] {
            int asked = 0;
            for (const TransferEvent &event : _log->ofStatus(TransferStatus::connecting)) {
                asked += event.message == QLatin1String("CONNECT_REQUEST") ? 1 : 0;
            }
            return asked;
        };
        QList<QByteArray> hashes;
        for (int index = 1; index <= 3; ++index) {
            const QString source = _home->filePath(QStringLiteral("part%1.bin").arg(index));
            hashes.append(writeRandomFile(source, 70000 * index, index));
            QVERIFY(sender.sendFile(source, QStringLiteral("127.0.0.1"), 3, QStringLiteral("77-1"),
                                    index));
            // Only the first file is answered. If the second or third were asked about as well,
            // nobody would say yes and the wait for their completion below would fail.
            if (index == 1) {
                QTRY_COMPARE(requests(), 1);
                const TransferEvent request = _log->ofStatus(TransferStatus::connecting).last();
                QCOMPARE(request.senderAddress, QStringLiteral("127.0.0.1"));
                QCOMPARE(request.batchCount, 3);
                _service->respondToHandshake(true);
            }
            // Each file is sent after the previous one has completed; while one is under way the
            // receiver would answer the next with busy.
            QTRY_COMPARE(sent.ofStatus(TransferStatus::completed).size(), index);
        }
        QCOMPARE(requests(), 1);
        QVERIFY(!sent.has(TransferStatus::error));
        const QList<TransferEvent> stored = _log->ofStatus(TransferStatus::completed);
        QCOMPARE(stored.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // On completion the event's message is the path of the stored file, so its content can
            // be compared with the hash noted when the source was written.
            QCOMPARE(fileHash(stored.at(i).message), hashes.at(i));
        }
    }

    // Cancelled between two files of an accepted batch: nothing flows to drop, but the next file
    // is asked about again instead of arriving unasked.
    void cancelBetweenFilesEndsTheBatchAcceptance()
    {
        setAlwaysAccept(false);
        startEngine();
        const auto requests = [this] {
            return connecting(QStringLiteral("CONNECT_REQUEST")).size();
        };
        {
            RawPeer first;
            QVERIFY(first.connectTo(_port));
            first.send(handshake(QStringLiteral("pc|B:9-1|C:2|I:1")));
            QTRY_COMPARE(requests(), 1);
            _service->respondToHandshake(true);
            QCOMPARE(first.readBytes(1), QByteArray::fromHex("01"));
            first.send(secondFlight("a.txt", "a"));
            QCOMPARE(first.readUntilClosed(), QByteArray::fromHex("01"));
        }
        // Returns false since no file is under way between the two, yet it has an effect: the
        // acceptance given for batch 9-1 is withdrawn.
        QVERIFY(!_service->cancelReceive());
        RawPeer second;
        QVERIFY(second.connectTo(_port));
        second.send(handshake(QStringLiteral("pc|B:9-1|C:2|I:2")));
        // Position 2 of an accepted batch would normally pass unasked. The second question is the
        // sign that the acceptance is gone.
        QTRY_COMPARE(requests(), 2);
        _service->respondToHandshake(false);
        QCOMPARE(second.readBytes(1), QByteArray::fromHex("02"));
    }

    // After these, the batch's next file is asked about again.
    void acceptanceOfABatchEnds_data()
    {
        // Two ways to lose the yes given to file 1: file 2 breaks off, after which file 3 is asked
        // about, or file 1 is offered a second time and is itself asked about.
        QTest::addColumn<QString>("secondHeader");
        QTest::addColumn<bool>("secondArrivesWhole");
        QTest::newRow("the second file broke off") << QStringLiteral("pc|B:5-5|C:3|I:2") << false;
        QTest::newRow("a file already received comes again")
            << QStringLiteral("pc|B:5-5|C:3|I:1") << true;
    }
    void acceptanceOfABatchEnds()
    {
        QFETCH(QString, secondHeader);
        QFETCH(bool, secondArrivesWhole);
        setAlwaysAccept(false);
        startEngine();
        RawPeer first;
        QVERIFY(first.connectTo(_port));
        first.send(handshake(QStringLiteral("pc|B:5-5|C:3|I:1")));
        QTRY_VERIFY(_log->has(TransferStatus::connecting) &&
                    _log->ofStatus(TransferStatus::connecting).last().message ==
                        QLatin1String("CONNECT_REQUEST"));
        _service->respondToHandshake(true);
        QCOMPARE(first.readBytes(1), QByteArray::fromHex("01"));
        first.send(secondFlight("one.txt", "1"));
        QCOMPARE(first.readUntilClosed(), QByteArray::fromHex("01"));

        // A request with batch fields adds two connecting events, the one without a message and
        // the question, so the count is expected to rise by 2 when the repeated file has been
        // asked about.
        const qsizetype before = _log->ofStatus(TransferStatus::connecting).size();
        RawPeer second;
        QVERIFY(second.connectTo(_port));
        second.send(handshake(secondHeader));
        if (secondArrivesWhole) {
            // Asked, not taken for granted.
            QTRY_COMPARE(_log->ofStatus(TransferStatus::connecting).size(), before + 2);
            QCOMPARE(_log->ofStatus(TransferStatus::connecting).last().message,
                     QStringLiteral("CONNECT_REQUEST"));
            _service->respondToHandshake(false);
            QCOMPARE(second.readBytes(1), QByteArray::fromHex("02"));
            return;
        }
        QCOMPARE(second.readBytes(1), QByteArray::fromHex("01"));
        // Drops the last 3 bytes of the file part, so 2 of the 5 data bytes arrive and the file
        // stays incomplete.
        second.send(QByteArray(secondFlight("two.txt", "22222")).chopped(3));
        // abort() throws away what has not been written yet. The pause lets the bytes go out
        // first, so that it is a begun file that breaks off.
        QTest::qWait(50);
        second.socket.abort();
        QTRY_VERIFY(_log->has(TransferStatus::error));

        RawPeer third;
        QVERIFY(third.connectTo(_port));
        third.send(handshake(QStringLiteral("pc|B:5-5|C:3|I:3")));
        // The last connecting event so far was the automatic acceptance of file 2, so this waits
        // for a new question and cannot be satisfied by an old one.
        QTRY_COMPARE(_log->ofStatus(TransferStatus::connecting).last().message,
                     QStringLiteral("CONNECT_REQUEST"));
        QCOMPARE(third.socket.bytesAvailable(), 0);
    }

    // Every stored file is recorded as the engine's own, with who sent it and the file as it
    // was written; a file that did not arrive whole is not.
    void storedFilesAreRecorded()
    {
        startEngine();
        QCOMPARE(sendAccepted("notes.txt", "hello", QStringLiteral("studio|B:7-0|C:1|I:1")),
                 QByteArray::fromHex("0101"));
        const QString stored = QDir(saveDir()).filePath(QStringLiteral("notes.txt"));
        const std::optional<StoredFile> record =
            _service->store().newestReceivedAt(stored);
        QVERIFY(record);
        QCOMPARE(record->peerName, QStringLiteral("studio"));
        QCOMPARE(record->peerAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(record->batchId, QStringLiteral("7-0"));
        QCOMPARE(record->fileName, QStringLiteral("notes.txt"));
        // The recorded identity has to match the file as it now lies on the disk, so it must be
        // taken of the finished file and still hold under the final name.
        QCOMPARE(record->identity, *FileIdentity::of(stored));
        // Allows a minute in either direction; the point is that the time is a current one in the
        // right zone, not its exact value.
        QVERIFY(qAbs(record->time.msecsTo(QDateTime::currentDateTimeUtc())) < 60'000);

        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        // 4 + 7 + 8 = 19 bytes lead up to the data, so left(21) sends 2 of the 5 bytes. Request
        // and file part go out together.
        peer.send(handshake(QStringLiteral("pc")) + secondFlight("cut.bin", "12345").left(21));
        // Reading the acceptance first makes sure the request was taken before the connection is
        // dropped.
        QCOMPARE(peer.readBytes(1), QByteArray(1, 1));
        peer.socket.abort();
        QTRY_VERIFY(_log->has(TransferStatus::error));
        QCOMPARE(_service->store().newestReceived(10).size(), 1);
        // The failure is in the history, with its reason, and never as a received file.
        const QList<HistoryEntry> rows = _service->store().history(10);
        // The newest row comes first: the failed file is rows[0] and the earlier, completed one
        // rows[1].
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].result, HistoryEntry::Result::failed);
        QCOMPARE(rows[0].fileName, QStringLiteral("cut.bin"));
        // The size noted for a failed file is the announced 5, not the 2 bytes that came. Its path
        // is empty because no file was kept.
        QCOMPARE(rows[0].size, qint64(5));
        QVERIFY(!rows[0].error.isEmpty());
        QVERIFY(rows[0].path.isEmpty());
        QCOMPARE(rows[1].result, HistoryEntry::Result::completed);
    }

    // Each request that never became a transfer leaves one row that says how it ended.
    void requestsThatNeverBecameATransferAreRecorded_data()
    {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<HistoryEntry::Result>("result");
        QTest::newRow("refused by the user") << "refuse" << HistoryEntry::Result::refused;
        QTest::newRow("nobody answered") << "wait" << HistoryEntry::Result::timedOut;
        QTest::newRow("the sender gave up") << "hang up" << HistoryEntry::Result::ended;
    }
    void requestsThatNeverBecameATransferAreRecorded()
    {
        QFETCH(QString, ending);
        QFETCH(HistoryEntry::Result, result);
        setAlwaysAccept(false);
        TransferServiceConfig config;
        // Only the row that waits may reach the limit. The other two are given 20 seconds, so that
        // their result cannot turn into a time-out.
        config.decisionTimeout = ending == QLatin1String("wait") ? 300ms : 20s;
        startEngine(config);
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        peer.send(handshake(QStringLiteral("ann|B:7-0|C:2|I:1")));
        QTRY_COMPARE(connecting(QStringLiteral("CONNECT_REQUEST")).size(), 1);
        if (ending == QLatin1String("refuse")) {
            _service->respondToHandshake(false);
        } else if (ending == QLatin1String("hang up")) {
            peer.socket.abort();
        }
        // The row is written when the request ends, not when it is asked, hence the wait after the
        // user or the peer has acted.
        QTRY_COMPARE(_service->store().history(10).size(), 1);
        const HistoryEntry row = _service->store().history(10).constFirst();
        QCOMPARE(row.result, result);
        // Marks a row about a request as opposed to one about a file. The direction is still
        // "received", but the list of received files stays empty.
        QVERIFY(row.isRequest());
        QCOMPARE(row.direction, HistoryEntry::Direction::received);
        QCOMPARE(row.peerName, QStringLiteral("ann"));
        QCOMPARE(row.peerAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(row.batchId, QStringLiteral("7-0"));
        QVERIFY(_service->store().newestReceived(10).isEmpty());
    }

    // A request answered busy is recorded as often as the user is told of it: once per address
    // while the receiver is held.
    void busyAnswersAreRecordedAsTheyAreTold()
    {
        setAlwaysAccept(false);
        startEngine();
        RawPeer first;
        QVERIFY(first.connectTo(_port));
        first.send(handshake(QStringLiteral("ann")));
        QTRY_COMPARE(connecting(QStringLiteral("CONNECT_REQUEST")).size(), 1);
        for (int i = 0; i < 3; ++i) {
            RawPeer other;
            QVERIFY(other.connectTo(_port));
            other.send(handshake(QStringLiteral("bob")));
            QCOMPARE(other.readBytes(1), QByteArray::fromHex("03"));
        }
        // One row for three busy answers, and none yet for the request of "ann", which is still
        // waiting. Her row is added once she is refused, which brings the count to 2 below.
        QTRY_COMPARE(_service->store().history(10).size(), 1);
        QCOMPARE(_service->store().history(10).constFirst().result, HistoryEntry::Result::busy);
        QCOMPARE(_service->store().history(10).constFirst().peerName, QStringLiteral("bob"));
        _service->respondToHandshake(false);
        QTRY_COMPARE(_service->store().history(10).size(), 2);
    }

    // The sender's history: the source path, the receiver's address and the result, the
    // receiver's refusal included.
    void sendsAreRecordedWithTheirSourceAndResult()
    {
        startEngine();
        TransferService sender(senderConfig());
        EventLog sent(sender);
        const QString source = _home->filePath(QStringLiteral("report.pdf"));
        writeRandomFile(source, 3000);
        QVERIFY(sender.sendFile(source, QStringLiteral("127.0.0.1"), 1, QStringLiteral("1-0"), 1));
        QTRY_VERIFY(sent.has(TransferStatus::completed));
        // Each engine keeps its own history: the sender's holds the one row of its send, while the
        // receiver's row about the same file is looked up in the other store.
        QList<HistoryEntry> rows = sender.store().history(10);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].direction, HistoryEntry::Direction::sent);
        QCOMPARE(rows[0].result, HistoryEntry::Result::completed);
        QCOMPARE(rows[0].path, source);
        QCOMPARE(rows[0].fileName, QStringLiteral("report.pdf"));
        QCOMPARE(rows[0].size, qint64(3000));
        QCOMPARE(rows[0].peerAddress, QStringLiteral("127.0.0.1"));
        QCOMPARE(rows[0].batchId, QStringLiteral("1-0"));
        // Received on the other side, and never a sent file there.
        QCOMPARE(_service->store().history(10).constFirst().direction,
                 HistoryEntry::Direction::received);

        setAlwaysAccept(false);
        QVERIFY(sender.sendFile(source, QStringLiteral("127.0.0.1"), 1, QStringLiteral("2-0"), 1));
        QTRY_COMPARE(connecting(QStringLiteral("CONNECT_REQUEST")).size(), 1);
        _service->respondToHandshake(false);
        QTRY_VERIFY(sent.has(TransferStatus::error));
        rows = sender.store().history(10);
        QCOMPARE(rows.size(), 2);
        // The sender learns of the refusal from the answer byte and records it as refused, not as
        // a general failure. The source path is kept, so the row still tells which file it was.
        QCOMPARE(rows[0].result, HistoryEntry::Result::refused);
        QVERIFY(rows[0].error.contains(QLatin1String("rejected")));
        QCOMPARE(rows[0].path, source);
    }

    // A file that would not leave its volume a margin free is refused as soon as its size is
    // known: nothing is written, and a sender that reads on hears why in place of the
    // confirmation. The receiver is free again at once.
    void aFileLargerThanTheFreeSpaceIsRefusedBeforeWriting()
    {
        startEngine();
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        peer.send(handshake(QStringLiteral("pc")));
        // The request is accepted first, since the size becomes known only with the file part.
        QCOMPARE(peer.readBytes(1), QByteArray(1, 1));
        // A petabyte announced, and its first bytes sent without waiting, as any sender does.
        peer.send(encodeInt32(8) + "huge.iso" + encodeInt64(1LL << 50) + QByteArray(100000, 'x'));
        QElapsedTimer clock;
        clock.start();
        // The reason takes the place of the confirmation byte. It has to reach the sender although
        // data it sent is still arriving and will not be used.
        QCOMPARE(peer.readUntilClosed(), QByteArray(1, noRoom));
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        // Hidden files are counted too, so this also rules out a temporary file that was created
        // and left behind.
        QCOMPARE(QDir(saveDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
        QTRY_VERIFY(_log->has(TransferStatus::error));
        const QString message = _log->ofStatus(TransferStatus::error).constFirst().message;
        QVERIFY2(message.startsWith(QStringLiteral("Exception: Not enough free space for a file "
                                                   "of ")),
                 qPrintable(message));
        QCOMPARE(sendAccepted("small.txt", "fits"), QByteArray::fromHex("0101"));
    }

    // On a volume of 16 MiB, of which 4 MiB stay free whatever arrives: what fits is stored,
    // what would eat into the margin is refused, and the sending engine says why.
    void theSenderHearsThatTheReceiverHasNoRoom_data()
    {
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("stored");
        QTest::newRow("fits") << qint64(8 * 1024 * 1024) << true;
        // 14 of 16 MiB would fit but leave 2 free, less than the margin of 4. The row above leaves
        // 8 and passes. The third would not fit even without a margin.
        QTest::newRow("fits only without the margin") << qint64(14 * 1024 * 1024) << false;
        QTest::newRow("larger than the volume") << qint64(40 * 1024 * 1024) << false;
    }
    void theSenderHearsThatTheReceiverHasNoRoom()
    {
        QFETCH(qint64, size);
        QFETCH(bool, stored);
        // The folder has to exist before the small volume can be put in its place, and the engine
        // is started after that so that it finds the volume there.
        QVERIFY(QDir().mkpath(saveDir()));
        const SmallVolume volume(saveDir(), 16 * 1024 * 1024);
        // Setting up such a volume depends on what the system permits, so the test is skipped
        // where that is not possible.
        if (!volume.isActive()) {
            QSKIP("no mount namespace here for a volume of a known size");
        }
        startEngine();
        TransferService sender(senderConfig());
        EventLog sent(sender);
        const QString source = _home->filePath(QStringLiteral("disc.iso"));
        writeRandomFile(source, size);

        QVERIFY(sender.sendFile(source, QStringLiteral("127.0.0.1"), 1, {}, 1));
        // Either outcome ends the wait, so an unexpected one fails at the checks below and not
        // after the full 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(sent.has(TransferStatus::completed) ||
                                     sent.has(TransferStatus::error),
                                 20'000);
        if (stored) {
            QVERIFY(sent.has(TransferStatus::completed));
            QCOMPARE(QFileInfo(QDir(saveDir()).filePath(QStringLiteral("disc.iso"))).size(), size);
            return;
        }
        // Just one byte tells the sender about the lack of room; the sentence is made by the
        // sending engine, from its own point of view.
        QCOMPARE(sent.ofStatus(TransferStatus::error).constFirst().message,
                 QStringLiteral("Exception: The receiver does not have enough free space for this "
                                "file."));
        QCOMPARE(QDir(saveDir()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A sender that stops half-way: the count where it stopped is told at once, though no
    // later data carries it, then after a while that the sender is waited for; data that comes
    // again is told without the notice.
    void aPausedSenderIsShownWhereItStopped()
    {
        TransferServiceConfig config;
        // Long enough that the plain report of the last count, awaited for at most 1000 ms below,
        // has to come before the notice does.
        config.stallNotice = 1500ms;
        startEngine(config);
        // Collects the progress values of the reports with the given message. Ordinary reports
        // carry none, so progress({}) picks those and leaves the notices out.
        const auto progress = [&](const QString &message) {
            QList<double> values;
            for (const TransferEvent &event : _log->ofStatus(TransferStatus::transferring)) {
                if (event.message == message) {
                    values.append(event.progress);
                }
            }
            return values;
        };
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        peer.send(handshake(QStringLiteral("pc")));
        QCOMPARE(peer.readBytes(1), QByteArray(1, 1));
        // 300000 of 1000000 bytes gives exactly 0.3 as a quotient, the value compared with below;
        // 9 is the length of the file name.
        peer.send(encodeInt32(9) + "video.mkv" + encodeInt64(1'000'000) + QByteArray(300'000, 'v'));

        QTRY_VERIFY_WITH_TIMEOUT(progress({}).contains(0.3), 1000);
        QVERIFY(progress(transferStalledMessage).isEmpty());
        // The notice repeats the count where the sender stopped, and the list with a single value
        // shows it is given once, not over and over during the pause.
        QTRY_COMPARE_WITH_TIMEOUT(progress(transferStalledMessage), QList<double>{0.3}, 5000);

        peer.send(QByteArray(700'000, 'v'));
        QCOMPARE(peer.readBytes(1), QByteArray(1, 1));
        QTRY_VERIFY(_log->has(TransferStatus::completed));
        QCOMPARE(progress({}).last(), 1.0);
        // Still one after the transfer has finished: the reports of the resumed data come without
        // the notice.
        QCOMPARE(progress(transferStalledMessage).size(), 1);
    }

    void severalConnectionsAreServedAtOnce()
    {
        startEngine();
        // A slow connection that has not sent its request does not hold up others.
        RawPeer idle;
        QVERIFY(idle.connectTo(_port));
        // The marker alone leaves the receiver in the middle of reading a request. A connection at
        // this stage has asked for nothing yet, so it must not count as holding the receiver.
        idle.send(encodeInt32(handshakeMarker));
        QCOMPARE(sendAccepted("quick.txt", "q"), QByteArray::fromHex("0101"));
    }
};

// Runs the tests with a QCoreApplication, which supplies the event loop that sockets, timers and
// the QTRY macros need, without requiring a display.
QTEST_GUILESS_MAIN(TestReceiveServer)
#include "tst_receive_server.moc"
