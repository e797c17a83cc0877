/*
 * Runs the program's send command as a separate process and judges it by its exit code, its two
 * output streams, the files stored and what the receiving side saw. That side is either the
 * program's own receive command in another process, or a ScriptedPeer, which answers connections
 * from the test's own event loop and so can only make progress while a wait lets that loop run.
 * Both sides meet on _port, which init picks anew together with a temporary home directory. A
 * receiver has to be listening before startSender is called, except where the refused connection
 * is the point of the test. The data-driven tests feed the same path with scripted answers or with
 * unusable file arguments.
 */
#include "chunk_consumer.h"
#include "cli_process.h"
#include "test_support.h"
#include "transfer_errors.h"
#include "wire_protocol.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <climits>
#include <csignal>
#include <memory>

#include <sys/stat.h>

using namespace WireProtocol;
using namespace std::chrono_literals;

namespace {

// A receiver on one address of the loopback network that speaks the protocol by itself:
// it accepts (or refuses, or never answers) each request, and records what arrived.
class ScriptedPeer {
public:
    // Added as soon as the header is parsed, so refused and unanswered requests are listed too.
    // Name and hash are filled in only after acceptance, and confirmedAtMs stays -1 until the
    // whole content has arrived. Both times come from the clock of the same peer and can be
    // compared only within it.
    struct Request {
        SenderHeader header;
        QString name;
        QByteArray hash;
        qint64 connectedAtMs = 0;
        qint64 confirmedAtMs = -1;
    };
    // On the wire accept is the byte 1, refuse is 2 and busy is 3; neverAnswer sends nothing while
    // it waits for the sender to leave.
    enum class Behaviour { accept, refuse, neverAnswer, busy };

    // The clock has to run before the first connection is timed. Whether the port could be taken
    // is left in listening for the test to check, since a constructor cannot fail a test.
    ScriptedPeer(const QString &address, quint16 port)
    {
        _clock.start();
        listening = server.listen(QHostAddress(address), port);
        // One signal may stand for several waiting connections, so the loop drains the queue. The
        // lambda keeps this, so a peer must stay where it was built.
        QObject::connect(&server, &QTcpServer::newConnection, &server, [this] {
            while (QTcpSocket *connection = server.nextPendingConnection()) {
                serve(connection);
            }
        });
    }

    // How the n-th request (0-based) and all after it are answered.
    void answerFrom(int n, Behaviour behaviour) { _behaviourFrom = {n, behaviour}; }
    // How the first requests are answered, one each; answerFrom's rule after them.
    void answerFirst(QList<Behaviour> behaviours) { _script = std::move(behaviours); }
    // Stores what arrives in folder under the name a receiver that knows nothing of folders
    // makes: the last piece after "/" or "\", nine characters replaced, blank made
    // "received_file", a taken name numbered.
    void storeFlatIn(const QString &folder) { _flatFolder = folder; }

    // The results below are public so that tests can read them directly after the sender has
    // exited.
    bool listening = false;
    QTcpServer server;
    QList<Request> requests;
    int connections = 0;
    int endsOfData = 0;

private:
    // A coroutine for one connection. Nobody awaits the returned task: it runs until its first
    // wait and is resumed by the event loop, so several connections can be in progress at once and
    // their steps may interleave at each co_await.
    QCoro::Task<> serve(QTcpSocket *connection)
    {
        // Counted before anything is read, so a connection that never sends a header shows up here
        // but not in requests.
        ++connections;
        const qint64 connectedAt = _clock.elapsed();
        ChunkConsumer in(connection, 20s);
        try {
            const QByteArray prefix = co_await in.readExactBytes(12);
            // The last four bytes of the 12-byte prefix, at offset 8, give the length of the
            // header that follows.
            const QByteArray header = co_await in.readExactBytes(decodeInt32(prefix.mid(8, 4)));
            // An index is kept rather than a reference, because another connection may append to
            // the list during a later co_await and move its elements.
            const int index = static_cast<int>(requests.size());
            requests.append({parseSenderHeader(QString::fromUtf8(header)), {}, {}, connectedAt});
            // The script wins as long as it has an entry for this index, then the answerFrom rule
            // applies, then plain acceptance. With the script {accept} and answerFrom(1, busy),
            // request 0 is accepted and requests 1, 2 and so on are busy.
            const Behaviour behaviour =
                index < _script.size()          ? _script[index]
                : index >= _behaviourFrom.first ? _behaviourFrom.second
                                                : Behaviour::accept;
            if (behaviour == Behaviour::neverAnswer) {
                // The sender sends nothing more before it has an answer, so this read normally
                // ends with the end of the data, which the handler below counts.
                co_await in.readExactBytes(1); // until the sender gives up
            }
            connection->write(QByteArray(1, behaviour == Behaviour::accept ? 1
                                            : behaviour == Behaviour::busy ? 3
                                                                           : 2));
            if (behaviour == Behaviour::accept) {
                // After acceptance come a 4-byte name length, the name in UTF-8, an 8-byte size
                // and then the content.
                const qint32 nameLength = decodeInt32(co_await in.readExactBytes(4));
                requests[index].name = QString::fromUtf8(co_await in.readExactBytes(nameLength));
                const qint64 size = decodeInt64(co_await in.readExactBytes(8));
                QCryptographicHash hash(QCryptographicHash::Sha256);
                QFile stored;
                if (!_flatFolder.isEmpty()) {
                    stored.setFileName(flatPath(requests[index].name));
                    // NewOnly refuses to overwrite a file that exists. If opening fails, the
                    // isOpen checks below skip the storing while the hash is still computed.
                    stored.open(QIODevice::WriteOnly | QIODevice::NewOnly);
                }
                for (qint64 left = size; left > 0;) {
                    // Reads at most 65536 bytes at a time, so a large file is never held whole in
                    // memory. 150000 bytes arrive as 65536, 65536 and 18928. For size 0 the loop
                    // does not run and the hash is that of empty input.
                    const QByteArray chunk =
                        co_await in.readExactBytes(std::min<qint64>(left, 65536));
                    hash.addData(chunk);
                    if (stored.isOpen()) {
                        stored.write(chunk);
                    }
                    left -= chunk.size();
                }
                if (stored.isOpen()) {
                    // Closing flushes the file before the confirmation goes out, so a test that
                    // sees the sender finish can read the complete content.
                    stored.close();
                }
                requests[index].hash = hash.result();
                // This second byte 1 confirms the content, as the first one accepted the request.
                connection->write(QByteArray(1, 1));
                // There is no co_await between the write and this line, so the time is taken
                // before the peer can handle any connection the sender opens in response.
                requests[index].confirmedAtMs = _clock.elapsed();
            }
            // Bytes still waiting to be written are sent before the socket closes, so the answer
            // is not lost.
            connection->disconnectFromHost();
        } catch (const EOFException &) {
            // Any of the reads above can end here when the sender closes early. Other transfer
            // errors end the connection without being counted.
            ++endsOfData;
        } catch (const TransferError &) {
        }
    }

    QString flatPath(const QString &received) const
    {
        // lastIndexOf gives -1 when a separator is absent, so a name without one is taken from
        // position 0. For "F/a/x.txt" the last slash is at 3 and the rest from 4 is "x.txt".
        QString name = received.mid(
            std::max(received.lastIndexOf(QLatin1Char('/')), received.lastIndexOf(QLatin1Char('\\'))) +
            1);
        for (QChar &c : name) {
            if (QStringLiteral("<>:\"/\\|?*").contains(c)) {
                c = QLatin1Char('_');
            }
        }
        if (name.trimmed().isEmpty()) {
            name = QStringLiteral("received_file");
        }
        const QDir folder(_flatFolder);
        QString free = name;
        // The number goes after the extension: a second "x.txt" becomes "x.txt (1)", a third
        // "x.txt (2)".
        for (int n = 1; QFileInfo::exists(folder.filePath(free)); ++n) {
            free = QStringLiteral("%1 (%2)").arg(name).arg(n);
        }
        return folder.filePath(free);
    }

    QElapsedTimer _clock;
    // With INT_MAX as the start, the rule is not reached until answerFrom sets one.
    std::pair<int, Behaviour> _behaviourFrom{INT_MAX, Behaviour::accept};
    // Indexed by the order in which headers arrive, not by connection.
    QList<Behaviour> _script;
    // Empty means that content is only hashed and nothing is stored.
    QString _flatFolder;
};

} // namespace

// Qt Test runs init before each test function and each data row, so no test sees the files,
// history or port of the one before.
class TestCliSend : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _home;
    // Shared by both sides of a test. Two peers can listen on it together because they use
    // different loopback addresses.
    quint16 _port = 0;

    QString path(const QString &name) const { return _home->filePath(name); }

    // The process is started on return but not awaited. The caller has to keep the pointer for as
    // long as it needs the exit code, output or errors.
    std::unique_ptr<CliProcess> startSender(const QStringList &arguments)
    {
        auto cli = std::make_unique<CliProcess>(*_home, _port, freeTcpPort());
        cli->start(QStringList{QStringLiteral("send")} + arguments);
        return cli;
    }

private Q_SLOTS:
    void init()
    {
        // Replacing the pointer destroys the previous QTemporaryDir, which removes its directory
        // with everything in it.
        _home = std::make_unique<QTemporaryDir>();
        QVERIFY(_home->isValid());
        _port = freeTcpPort();
    }

    void filesReachTheCliReceiver()
    {
        const QString folder = path(QStringLiteral("inbox"));
        CliProcess receiver(*_home, _port, freeTcpPort());
        receiver.start(
            {QStringLiteral("receive"), QStringLiteral("--yes"), QStringLiteral("--dir"), folder});
        // A sender started before the receiver listens would be refused, so the test waits for
        // this event first.
        QVERIFY2(receiver.waitForOutput("serverStarted"), receiver.errors.constData());

        // The size is odd, so it does not divide into blocks of any even size and the last block
        // is a short one.
        const QByteArray bigHash = writeRandomFile(path(QStringLiteral("big.bin")), 3'000'017);
        // An empty file has no content to send, yet it must still be created on the other side and
        // counted as sent.
        const QByteArray emptyHash = writeRandomFile(path(QStringLiteral("empty.txt")), 0);
        auto sender =
            startSender({QStringLiteral("--to"), QStringLiteral("127.0.0.1"),
                         path(QStringLiteral("big.bin")), path(QStringLiteral("empty.txt"))});
        QCOMPARE(sender->waitForExit(20000), 0);
        QCOMPARE(fileHash(QDir(folder).filePath(QStringLiteral("big.bin"))), bigHash);
        QCOMPARE(fileHash(QDir(folder).filePath(QStringLiteral("empty.txt"))), emptyHash);
        QVERIFY2(sender->errors.contains("All 2 Files Sent Successfully!"),
                 sender->errors.constData());
        // Not a terminal: no progress line.
        QVERIFY(!sender->errors.contains('\r'));
        QVERIFY(sender->output.startsWith("connecting big.bin"));
        // Counting with the leading newline finds only lines that begin with the word. It misses
        // no completed line, since the first line was just shown to be a connecting one.
        QCOMPARE(sender->output.count("\ncompleted "), 2);
        receiver.signal(SIGTERM);
        QCOMPARE(receiver.waitForExit(), 0);
    }

    // Both sides keep what happened, under the name the sender gave itself for the run, and
    // history prints it.
    void bothSidesKeepTheHistory()
    {
        // The receiver gets a home of its own, otherwise both sides would write to the same
        // history. It is declared before the process so that the directory outlives it.
        QTemporaryDir receiverHome;
        const QString folder = receiverHome.filePath(QStringLiteral("inbox"));
        CliProcess receiver(receiverHome, _port, freeTcpPort());
        receiver.start(
            {QStringLiteral("receive"), QStringLiteral("--yes"), QStringLiteral("--dir"), folder});
        QVERIFY2(receiver.waitForOutput("serverStarted"), receiver.errors.constData());
        writeRandomFile(path(QStringLiteral("notes.txt")), 1234);
        // The blanks around the name are deliberate: the receiver's history below must show it
        // without them.
        auto sender = startSender({QStringLiteral("--name"), QStringLiteral(" Ann laptop "),
                                   QStringLiteral("--to"), QStringLiteral("127.0.0.1"),
                                   path(QStringLiteral("notes.txt"))});
        QCOMPARE(sender->waitForExit(20000), 0);
        // The receiver is ended first, so its history is read from what it left on disk and not
        // from a running process.
        receiver.signal(SIGTERM);
        QCOMPARE(receiver.waitForExit(), 0);

        // A new process on the sender's home, so the row it prints must have been stored by the
        // earlier run.
        CliProcess sent(*_home, _port, freeTcpPort());
        sent.start({QStringLiteral("history"), QStringLiteral("--json")});
        QCOMPARE(sent.waitForExit(), 0);
        const QList<QJsonObject> sentRows = jsonLines(sent.output);
        QCOMPARE(sentRows.size(), 1);
        QCOMPARE(sentRows[0].value("direction").toString(), QStringLiteral("sent"));
        QCOMPARE(sentRows[0].value("result").toString(), QStringLiteral("completed"));
        QCOMPARE(sentRows[0].value("path").toString(), path(QStringLiteral("notes.txt")));
        QCOMPARE(sentRows[0].value("peerAddress").toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(sentRows[0].value("size").toInt(), 1234);

        CliProcess received(receiverHome, _port, freeTcpPort());
        received.start({QStringLiteral("history"), QStringLiteral("--limit"), QStringLiteral("1")});
        QCOMPARE(received.waitForExit(), 0);
        QVERIFY2(received.output.contains("Received from Ann laptop · 127.0.0.1 · notes.txt"),
                 received.output.constData());
        QVERIFY2(received.output.contains(QDir(folder).filePath(QStringLiteral("notes.txt"))
                                              .toLocal8Bit()),
                 received.output.constData());
    }

    void jsonEventsCarryTheBatch()
    {
        ScriptedPeer peer(QStringLiteral("127.0.0.1"), _port);
        QVERIFY(peer.listening);
        writeRandomFile(path(QStringLiteral("a.txt")), 10);
        writeRandomFile(path(QStringLiteral("b.txt")), 20);
        auto sender = startSender({QStringLiteral("--json"), QStringLiteral("--to"),
                                   QStringLiteral("127.0.0.1"), path(QStringLiteral("a.txt")),
                                   path(QStringLiteral("b.txt"))});
        QCOMPARE(sender->waitForExit(), 0);
        const QList<QJsonObject> events = jsonLines(sender->output);
        // Also guards the calls to first() and last() below, which need a list that is not empty.
        QVERIFY(events.size() >= 6);
        const QString batchId = events.first().value("batchId").toString();
        // The "-0" at the end is the position of the receiver among the --to arguments, here the
        // only one.
        QVERIFY2(QRegularExpression(QStringLiteral("^[0-9]{16,}-0$")).match(batchId).hasMatch(),
                 qPrintable(batchId));
        QStringList sequence;
        for (const QJsonObject &event : events) {
            QCOMPARE(event.value("direction").toString(), QStringLiteral("send"));
            QCOMPARE(event.value("batchId").toString(), batchId);
            QCOMPARE(event.value("batchCount").toInt(), 2);
            // Joins index and status into entries such as "1 connecting", so the order of events
            // can be checked by position.
            sequence << QStringLiteral("%1 %2")
                            .arg(event.value("currentIndex").toInt())
                            .arg(event.value("status").toString());
        }
        QCOMPARE(sequence.first(), QStringLiteral("1 connecting"));
        QCOMPARE(sequence.last(), QStringLiteral("2 completed"));
        QVERIFY(sequence.indexOf(QStringLiteral("1 completed")) <
                sequence.indexOf(QStringLiteral("2 connecting")));
        QCOMPARE(peer.requests.size(), 2);
        // The fields are batch id, number of files and the 1-based index of this file, so the
        // second of two files reads {batchId, 2, 2}. The id on the wire must equal the one in the
        // events.
        QCOMPARE(peer.requests[1].header.batch, (BatchInfo{batchId, 2, 2}));
    }

    // Two receivers at once: each gets every file in order on its own connections, with its
    // own batch, and a pause between files.
    void everyReceiverGetsTheWholeBatch()
    {
        ScriptedPeer first(QStringLiteral("127.0.0.1"), _port);
        ScriptedPeer second(QStringLiteral("127.0.0.2"), _port);
        QVERIFY(first.listening && second.listening);
        QList<QByteArray> hashes;
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            files << path(QStringLiteral("f%1.bin").arg(i));
            // Sizes of 50000, 100000 and 150000 bytes make the contents differ, so files delivered
            // in the wrong order would fail the hash check.
            hashes << writeRandomFile(files.last(), 50'000 * (i + 1), i + 1);
        }
        auto sender = startSender(QStringList{QStringLiteral("--to"), QStringLiteral("127.0.0.1"),
                                              QStringLiteral("--to"), QStringLiteral("127.0.0.2")} +
                                  files);
        QCOMPARE(sender->waitForExit(20000), 0);
        QVERIFY(sender->errors.contains("All 3 Files Sent Successfully!"));
        int receiverIndex = 0;
        // Pointers are used because a peer holds a QTcpServer, which cannot be copied.
        for (const ScriptedPeer *peer : {&first, &second}) {
            QCOMPARE(peer->requests.size(), 3);
            const QString batchId = peer->requests[0].header.batch.batchId;
            // Batch ids end in "-0" for the first --to address and "-1" for the second.
            QVERIFY(batchId.endsWith(QStringLiteral("-%1").arg(receiverIndex)));
            for (int i = 0; i < 3; ++i) {
                const ScriptedPeer::Request &request = peer->requests[i];
                QCOMPARE(request.name, QStringLiteral("f%1.bin").arg(i));
                QCOMPARE(request.hash, hashes[i]);
                QCOMPARE(request.header.batch, (BatchInfo{batchId, 3, i + 1}));
                if (i > 0) {
                    // The next file goes once the previous one is confirmed, not before.
                    QVERIFY(request.connectedAtMs >= peer->requests[i - 1].confirmedAtMs);
                }
            }
            ++receiverIndex;
        }
        QVERIFY(first.requests[0].header.batch.batchId != second.requests[0].header.batch.batchId);
    }

    void aFailedReceiverGetsNoFurtherFiles()
    {
        ScriptedPeer healthy(QStringLiteral("127.0.0.1"), _port);
        ScriptedPeer refusing(QStringLiteral("127.0.0.2"), _port);
        QVERIFY(healthy.listening && refusing.listening);
        // f0.txt is accepted and f1.txt refused, so f2.txt must not be offered to this peer at
        // all.
        refusing.answerFrom(1, ScriptedPeer::Behaviour::refuse);
        QStringList files;
        for (int i = 0; i < 3; ++i) {
            files << path(QStringLiteral("f%1.txt").arg(i));
            writeRandomFile(files.last(), 100, i + 1);
        }
        auto sender = startSender(QStringList{QStringLiteral("--to"), QStringLiteral("127.0.0.1"),
                                              QStringLiteral("--to"), QStringLiteral("127.0.0.2")} +
                                  files);
        // One failed receiver makes the whole run exit with 1, although the other one gets its
        // three files.
        QCOMPARE(sender->waitForExit(20000), 1);
        QCOMPARE(healthy.requests.size(), 3);
        // Connections are compared, not requests, so even an attempt that broke off before its
        // header would be noticed.
        QCOMPARE(refusing.connections, 2);
        QVERIFY2(sender->errors.contains(
                     "127.0.0.2, f1.txt: Error: The connection request was rejected by the "
                     "target device."),
                 sender->errors.constData());
        QVERIFY(!sender->errors.contains("Successfully"));
    }

    // A folder goes as its files with their paths; a receiver keeps them as a structure inside
    // its folder, byte for byte, and a second send of it goes beside the first.
    void folderReachesTheCliReceiverWithItsStructure()
    {
        const QString inbox = path(QStringLiteral("inbox"));
        CliProcess receiver(*_home, _port, freeTcpPort());
        receiver.start(
            {QStringLiteral("receive"), QStringLiteral("--yes"), QStringLiteral("--dir"), inbox});
        QVERIFY2(receiver.waitForOutput("serverStarted"), receiver.errors.constData());
        const QStringList names{"Pictures/.hidden", "Pictures/2026/beach.jpg",
                                "Pictures/2026/empty", "Pictures/a.txt"};
        QList<QByteArray> hashes;
        for (int i = 0; i < names.size(); ++i) {
            // mkpath also succeeds for a folder that exists, which matters here because two names
            // share Pictures/2026.
            QVERIFY(QDir().mkpath(QFileInfo(path(names[i])).path()));
            // The sizes come to 70001, 140002, 0 and 280004 bytes.
            hashes.append(writeRandomFile(path(names[i]), i == 2 ? 0 : 70'001 * (i + 1), i + 1));
        }
        // A pipe cannot be sent as a file. It must be named in a message and left out, without
        // changing the exit code or the count of four files.
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("Pictures/pipe"))).constData(),
                          0600),
                 0);

        // The same receiver stays up for both rounds. The second round finds Pictures taken, so
        // its files are expected under "Pictures (1)".
        for (const QString &top : {QStringLiteral("Pictures"), QStringLiteral("Pictures (1)")}) {
            auto sender = startSender({QStringLiteral("--to"), QStringLiteral("127.0.0.1"),
                                       path(QStringLiteral("Pictures"))});
            QCOMPARE(sender->waitForExit(20000), 0);
            QVERIFY2(sender->errors.contains(
                         path(QStringLiteral("Pictures")).toUtf8() +
                         ": left out 1 entries that cannot be sent (unreadable, special or "
                         "linking out of the folder): Pictures/pipe"),
                     sender->errors.constData());
            QVERIFY2(sender->errors.contains("All 4 Files Sent Successfully!"),
                     sender->errors.constData());
            for (int i = 0; i < names.size(); ++i) {
                // replace changes the string in place, so it works on a copy: "Pictures/a.txt"
                // becomes "Pictures (1)/a.txt" in the second round.
                const QString stored =
                    QDir(inbox).filePath(QString(names[i]).replace(QLatin1String("Pictures"), top));
                QCOMPARE(fileHash(stored), hashes[i]);
            }
        }
        receiver.signal(SIGTERM);
        QCOMPARE(receiver.waitForExit(), 0);
    }

    // A receiver that keeps only the last part of a name still gets every file of a folder.
    void aReceiverWithoutFoldersGetsEveryFileFlat()
    {
        const QString flat = path(QStringLiteral("flat"));
        // The peer opens files but makes no folders, so the target has to exist beforehand.
        QVERIFY(QDir().mkpath(flat));
        ScriptedPeer peer(QStringLiteral("127.0.0.1"), _port);
        QVERIFY(peer.listening);
        peer.storeFlatIn(flat);
        // Two files share their last part, so flat storing makes them collide.
        const QStringList names{"F/a/x.txt", "F/b/x.txt", "F/c.txt"};
        QList<QByteArray> hashes;
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY(QDir().mkpath(QFileInfo(path(names[i])).path()));
            hashes.append(writeRandomFile(path(names[i]), 1000 + i, i + 1));
        }
        auto sender = startSender(
            {QStringLiteral("--to"), QStringLiteral("127.0.0.1"), path(QStringLiteral("F"))});
        QCOMPARE(sender->waitForExit(20000), 0);
        QCOMPARE(peer.requests.size(), 3);
        for (int i = 0; i < names.size(); ++i) {
            // The sender passes the full relative path whatever the receiver does with it; the
            // flattening happens only in the peer.
            QCOMPARE(peer.requests[i].name, names[i]);
        }
        QCOMPARE(fileHash(QDir(flat).filePath(QStringLiteral("x.txt"))), hashes[0]);
        // The files arrive in the order of names, so F/b/x.txt is the one that finds its name
        // taken.
        QCOMPARE(fileHash(QDir(flat).filePath(QStringLiteral("x.txt (1)"))), hashes[1]);
        QCOMPARE(fileHash(QDir(flat).filePath(QStringLiteral("c.txt"))), hashes[2]);
    }

    // A busy answer to a later file of an accepted batch is asked again after a short wait; to
    // the first file it is the receiver's refusal; one that stays busy fails the file after
    // about five seconds, once.
    void busyAnswersToALaterFileAreAskedAgain_data()
    {
        constexpr int accept = int(ScriptedPeer::Behaviour::accept);
        constexpr int busy = int(ScriptedPeer::Behaviour::busy);
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("busyForEver");
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("exitCode");
        // One connection for f1.txt, three for f2.txt and, with the script used up, one accepted
        // for f3.txt make 5.
        QTest::newRow("busy twice") << QList<int>{accept, busy, busy} << false << 5 << 0;
        QTest::newRow("first file busy") << QList<int>{busy} << false << 1 << 1;
        // 25 + 50 + 100 + 250 + 500 ms, then 500 ms eight times: 14 tries of the second file.
        QTest::newRow("busy for ever") << QList<int>{accept} << true << 15 << 1;
    }
    void busyAnswersToALaterFileAreAskedAgain()
    {
        QFETCH(QList<int>, answers);
        QFETCH(bool, busyForEver);
        QFETCH(int, connections);
        QFETCH(int, exitCode);
        ScriptedPeer peer(QStringLiteral("127.0.0.1"), _port);
        QVERIFY(peer.listening);
        QList<ScriptedPeer::Behaviour> script;
        for (const int answer : answers) {
            script.append(ScriptedPeer::Behaviour(answer));
        }
        peer.answerFirst(script);
        if (busyForEver) {
            // Takes over from index 1, where the one-entry script of this row ends.
            peer.answerFrom(1, ScriptedPeer::Behaviour::busy);
        }
        for (const char *name : {"f1.txt", "f2.txt", "f3.txt"}) {
            writeRandomFile(path(QString::fromLatin1(name)), 100);
        }
        auto sender =
            startSender({QStringLiteral("--to"), QStringLiteral("127.0.0.1"),
                         path(QStringLiteral("f1.txt")), path(QStringLiteral("f2.txt")),
                         path(QStringLiteral("f3.txt"))});
        QCOMPARE(sender->waitForExit(20000), exitCode);
        QCOMPARE(peer.connections, connections);
        // An error on the very first line has no newline before it and is added separately.
        // However many tries were made, a failed file must be reported once.
        QCOMPARE(sender->output.count("\nerror ") + (sender->output.startsWith("error ") ? 1 : 0),
                 exitCode == 0 ? 0 : 1);
        if (exitCode != 0) {
            QVERIFY2(sender->errors.contains("busy"), sender->errors.constData());
            // The checks below read requests 1 to 4, which exist only in the row that succeeds.
            return;
        }
        QVERIFY2(sender->errors.contains("All 3 Files Sent Successfully!"),
                 sender->errors.constData());
        // Each try of the second file waited longer than the one before.
        const auto at = [&](int n) { return peer.requests[n].connectedAtMs; };
        // Request 0 is f1.txt and requests 1 to 3 are the tries of f2.txt, so these gaps are the
        // first two waits. Only lower bounds are checked, as a loaded machine may take longer.
        QVERIFY(at(2) - at(1) >= 25);
        QVERIFY(at(3) - at(2) >= 50);
        QCOMPARE(peer.requests[3].header.batch.currentIndex, 2);
        QCOMPARE(peer.requests[4].header.batch.currentIndex, 3);
    }

    void unusableFilesStopTheRunBeforeItStarts_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("language");
        // The exact text expected after the path and a colon, in the language of the row.
        QTest::addColumn<QByteArray>("problem");
        QTest::newRow("missing") << QStringLiteral("missing.txt") << "en_us"
                                 << QByteArray("no such file");
        QTest::newRow("empty folder")
            << QStringLiteral("folder") << "en_us" << QByteArray("the folder holds no file to send");
        QTest::newRow("missing, in Spanish")
            << QStringLiteral("missing.txt") << "es" << QByteArray("no existe el archivo");
        QTest::newRow("empty folder, in Russian")
            << QStringLiteral("folder") << "ru" << QByteArray("в папке нет файлов для отправки");
        // Opening a pipe without a writer would wait for one.
        QTest::newRow("pipe") << QStringLiteral("pipe") << "en_us"
                              << QByteArray("not a file but a pipe, device or socket");
    }
    void unusableFilesStopTheRunBeforeItStarts()
    {
        QFETCH(QString, name);
        QFETCH(QString, language);
        QFETCH(QByteArray, problem);
        // The folder, the pipe and the good file are made for each row, though a row names only
        // one unusable argument.
        QVERIFY(QDir(_home->path()).mkdir(QStringLiteral("folder")));
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
        writeRandomFile(path(QStringLiteral("good.txt")), 10);
        ScriptedPeer peer(QStringLiteral("127.0.0.1"), _port);
        // The usable file comes first on purpose: a sender that checked files one by one while
        // sending would already have connected for it.
        auto sender = startSender({QStringLiteral("--lang"), language, QStringLiteral("--to"),
                                   QStringLiteral("127.0.0.1"), path(QStringLiteral("good.txt")),
                                   path(name)});
        QCOMPARE(sender->waitForExit(), 1);
        QVERIFY2(sender->errors.contains(path(name).toUtf8() + ": " + problem),
                 sender->errors.constData());
        // No connection and no output together show that the arguments were checked before any
        // transfer began.
        QCOMPARE(peer.connections, 0);
        QVERIFY(sender->output.isEmpty());
    }

    void nobodyListening()
    {
        writeRandomFile(path(QStringLiteral("a.txt")), 10);
        // Nothing was bound to _port in this test, so the system refuses the connection at once.
        auto sender = startSender(
            {QStringLiteral("--to"), QStringLiteral("127.0.0.1"), path(QStringLiteral("a.txt"))});
        QCOMPARE(sender->waitForExit(), 1);
        QVERIFY2(sender->errors.contains("Connection refused. Make sure the receiver is ready on "
                                         "the Receive screen."),
                 sender->errors.constData());
        QVERIFY(sender->output.contains("error a.txt"));
    }

    void interruptCancelsTheRun()
    {
        ScriptedPeer peer(QStringLiteral("127.0.0.1"), _port);
        // Without an answer the sender stays in its first request, which gives the signal a steady
        // state to interrupt.
        peer.answerFrom(0, ScriptedPeer::Behaviour::neverAnswer);
        writeRandomFile(path(QStringLiteral("a.txt")), 10);
        writeRandomFile(path(QStringLiteral("b.txt")), 10);
        auto sender = startSender({QStringLiteral("--to"), QStringLiteral("127.0.0.1"),
                                   path(QStringLiteral("a.txt")), path(QStringLiteral("b.txt"))});
        // Waits until the header has been parsed; an earlier signal could reach the process before
        // it had connected.
        QTRY_COMPARE(peer.requests.size(), 1);
        sender->signal(SIGINT);
        // 130 is the usual shell code for an end by SIGINT, 128 + 2.
        QCOMPARE(sender->waitForExit(), 130);
        // The receiver saw the end of the data, and the second file was never started.
        QCOMPARE(peer.endsOfData, 1);
        QCOMPARE(peer.connections, 1);
        QVERIFY2(sender->errors.contains("Transfer canceled"), sender->errors.constData());
        QVERIFY(sender->output.contains("error a.txt"));
    }
};

// Builds a main with QCoreApplication, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestCliSend)
#include "tst_cli_send.moc"
