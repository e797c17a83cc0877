/*
 * Runs the tool's receive command as a child process and plays the sender over a raw TCP socket,
 * then compares reply bytes, printed text, exit codes and files on disk. Each test gets its own
 * home and port from init(). Settings must be in the INI file before startReceiver() is called,
 * and a peer should connect only once "serverStarted" has been printed. In these exchanges the
 * receiver answers a request with 01 to accept or 02 to refuse, and sends another 01 after a
 * complete file.
 */
#include "cli_process.h"
#include "test_support.h"
#include "wire_protocol.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

using namespace WireProtocol;

namespace {

QByteArray handshakeRequest(const QString &sender)
{
    return buildFirstFlight(sender);
}

} // namespace

class TestCliReceive : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _home;
    // Shared by the receiver and the test's own sockets, so both sides meet on the same port.
    quint16 _port = 0;

    // Returns without waiting for the tool to be ready, because some tests expect it to exit
    // instead. Callers wait for "serverStarted" or for the exit themselves.
    std::unique_ptr<CliProcess> startReceiver(const QStringList &arguments)
    {
        auto cli = std::make_unique<CliProcess>(*_home, _port, freeTcpPort());
        cli->start(QStringList{QStringLiteral("receive")} + arguments);
        return cli;
    }
    QString settingsFile() const
    {
        return _home->filePath(QStringLiteral("config/Skimlane/Skimlane.ini"));
    }

    // Sends one file through the handshake form; answers every byte the receiver wrote back.
    QByteArray sendFile(const QByteArray &name, const QByteArray &data)
    {
        RawPeer peer;
        // QVERIFY returns without a value and cannot be used in this function. The text matches
        // none of the expected replies, so the caller's comparison fails with a readable reason.
        if (!peer.connectTo(_port)) {
            return "<no connection>";
        }
        peer.send(handshakeRequest(QStringLiteral("tester")));
        QByteArray reply = peer.readBytes(1, 15000);
        // The file follows only after an acceptance. For "hello" the reply is 01, the descriptor
        // and five bytes go out, and a further 01 comes back, giving 0101 in total. After a
        // refusal no file is sent and the result is 02 alone.
        if (reply == QByteArray(1, 1)) {
            peer.send(buildFileDescriptor(QString::fromUtf8(name), data.size()) + data);
        }
        // Reading up to the close also catches surplus bytes, which a read of fixed length would
        // miss.
        return reply + peer.readUntilClosed();
    }

private Q_SLOTS:
    void init()
    {
        _home = std::make_unique<QTemporaryDir>();
        _port = freeTcpPort();
    }

    void receivesWithYesAndPrintsJsonEvents()
    {
        // None of the three levels exists, so the receiver has to create the whole path given with
        // --dir.
        const QString folder = _home->filePath(QStringLiteral("deep/new/folder"));
        auto cli = startReceiver(
            {QStringLiteral("--dir"), folder, QStringLiteral("--yes"), QStringLiteral("--json")});
        QVERIFY2(cli->waitForOutput("serverStarted"), cli->errors.constData());
        QCOMPARE(sendFile("hello.txt", "hello"), QByteArray::fromHex("0101"));
        // The quotes tie the match to a JSON string. The wait must come before the signal, which
        // could otherwise end the run before this event is printed.
        QVERIFY(cli->waitForOutput("\"completed\""));

        cli->signal(SIGTERM);
        QCOMPARE(cli->waitForExit(), 0);
        const QList<QJsonObject> events = jsonLines(cli->output);
        for (const QJsonObject &event : events) {
            // QJsonObject returns its keys sorted, so the expected list is alphabetical. The check
            // covers the serverStarted event too, which has no file but still carries the same
            // keys.
            QCOMPARE(event.keys(),
                     (QStringList{"batchCount", "batchId", "currentIndex", "direction", "fileName",
                                  "fileSize", "message", "progress", "speed", "status"}));
            QCOMPARE(event.value("direction").toString(), QStringLiteral("receive"));
            QVERIFY(event.value("progress").isDouble());
            QVERIFY(event.value("fileSize").isDouble());
        }
        QCOMPARE(events.first().value("status").toString(), QStringLiteral("serverStarted"));
        // The last line must be the completed event, so stopping by SIGTERM may not print a
        // further event.
        const QJsonObject completed = events.last();
        QCOMPARE(completed.value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(completed.value("fileSize").toInteger(), 5);
        QCOMPARE(completed.value("progress").toDouble(), 1.0);
        QCOMPARE(completed.value("message").toString(),
                 QDir(folder).filePath(QStringLiteral("hello.txt")));
        // --yes acts for this run only; the stored setting is never written.
        QVERIFY(!QFile::exists(settingsFile()));
    }

    void defaultFolderIsTheReceivedFilesFolder()
    {
        auto cli = startReceiver({QStringLiteral("--yes")});
        QVERIFY(cli->waitForOutput("serverStarted"));
        QCOMPARE(sendFile("plain.txt", "p"), QByteArray::fromHex("0101"));
        // Without --json the output is plain text, so the word is searched for without quotes.
        QVERIFY(cli->waitForOutput("completed"));
        QVERIFY(QFile::exists(_home->filePath(QStringLiteral("Downloads/ShareFiles/plain.txt"))));
    }

    // The folder chosen in the window is where the tool receives too, unless --dir names another.
    void storedFolderAppliesAndDirWins_data()
    {
        QTest::addColumn<bool>("withDir");
        QTest::newRow("stored folder") << false;
        QTest::newRow("--dir wins") << true;
    }
    void storedFolderAppliesAndDirWins()
    {
        QFETCH(bool, withDir);
        const QString stored = _home->filePath(QStringLiteral("chosen/made by the user"));
        // A stored folder has to exist already, since unusableStoredFolderExitsOne() expects a
        // refusal otherwise. The folder for --dir is left missing on purpose.
        QVERIFY(QDir().mkpath(stored));
        // A folder named on the command line is made when missing.
        const QString named = _home->filePath(QStringLiteral("named"));
        {
            // The inner block destroys the QSettings object, which writes the value to disk before
            // the receiver starts and reads it.
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("received_files_folder"), stored);
        }
        QStringList arguments{QStringLiteral("--yes")};
        if (withDir) {
            arguments << QStringLiteral("--dir") << named;
        }
        auto cli = startReceiver(arguments);
        QVERIFY2(cli->waitForOutput("serverStarted"), cli->errors.constData());
        QCOMPARE(sendFile("here.txt", "h"), QByteArray::fromHex("0101"));
        QVERIFY(cli->waitForOutput("completed"));
        const QString expected = withDir ? named : stored;
        QVERIFY(QFile::exists(expected + QStringLiteral("/here.txt")));
        // With --dir the file must be missing from the stored folder, without it the file must be
        // there. Comparing with !withDir covers both rows.
        QCOMPARE(QFile::exists(stored + QStringLiteral("/here.txt")), !withDir);
        QVERIFY(!QFile::exists(_home->filePath(QStringLiteral("Downloads/ShareFiles/here.txt"))));
        QVERIFY(cli->errors.contains(QStringLiteral("Receiving into %1;").arg(expected).toUtf8()));
    }

    // A stored folder that is gone or cannot be used: a clear refusal before anything listens,
    // and the folder is never made again.
    void unusableStoredFolderExitsOne_data()
    {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("error");
        // The test creates "blocker" as an ordinary file. A path below it cannot exist, while
        // "blocker" itself exists but is no folder, which is why the two rows expect different
        // messages.
        QTest::newRow("under a file") << "blocker/inside" << "Folder %1 does not exist\n";
        QTest::newRow("deleted") << "deleted" << "Folder %1 does not exist\n";
        QTest::newRow("a file") << "blocker" << "%1 is not a folder\n";
    }
    void unusableStoredFolderExitsOne()
    {
        QFETCH(QString, folder);
        QFETCH(QString, error);
        {
            QFile file(_home->filePath(QStringLiteral("blocker")));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString chosen = _home->filePath(folder);
        {
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("received_files_folder"), chosen);
        }
        auto cli = startReceiver({QStringLiteral("--yes")});
        QCOMPARE(cli->waitForExit(), 1);
        // The complete error output is compared, so any additional line would fail the test.
        QCOMPARE(cli->errors, error.arg(chosen).toUtf8());
        QVERIFY(!cli->output.contains("serverStarted"));
        // isDir() is false for a missing path and for a file alike, so one check shows for all
        // three rows that no folder was made.
        QVERIFY(!QFileInfo(chosen).isDir());
    }

    // The question names the sender, its address and the number of files, as the dialog does.
    void questionNamesAddressAndCount()
    {
        auto cli = startReceiver({});
        QVERIFY(cli->waitForOutput("serverStarted"));
        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        // The text before the first separator is the sender's name, and C:3 turns up in the
        // question as "3 files".
        peer.send(handshakeRequest(QStringLiteral("ann|B:q-1|C:3|I:1")));
        QVERIFY(cli->waitForError(
            "ann wants to send files to you. Do you want to accept? (127.0.0.1 · 3 files) [y/N]"));
        cli->process.write("n\n");
        QCOMPARE(peer.readBytes(1), QByteArray::fromHex("02"));
    }

    void answersFromStandardInput_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("y") << QByteArray("y\n") << QByteArray::fromHex("0101");
        QTest::newRow("YES") << QByteArray("YES\n") << QByteArray::fromHex("0101");
        // Case and surrounding white space do not matter, including the carriage return of a
        // Windows line ending.
        QTest::newRow("Yes with spaces") << QByteArray("  Yes \r\n") << QByteArray::fromHex("0101");
        QTest::newRow("n") << QByteArray("n\n") << QByteArray::fromHex("02");
        QTest::newRow("anything else") << QByteArray("sure\n") << QByteArray::fromHex("02");
        QTest::newRow("empty line") << QByteArray("\n") << QByteArray::fromHex("02");
    }
    void answersFromStandardInput()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QByteArray, reply);
        auto cli = startReceiver({});
        QVERIFY(cli->waitForOutput("serverStarted"));
        // A line typed while no request waits is ignored.
        cli->process.write("y\n");
        // Gives the tool time to read the early line. If it were still in the pipe when the
        // request arrives, it could be taken as the answer.
        QTest::qWait(200);

        RawPeer peer;
        QVERIFY(peer.connectTo(_port));
        peer.send(handshakeRequest(QStringLiteral("ann")));
        QVERIFY(cli->waitForError("ann wants to send files to you."));
        // The question is out but no reply has come, so the "y" typed earlier was not kept for
        // this request.
        QVERIFY(peer.socket.bytesAvailable() == 0);
        cli->process.write(answer);
        QCOMPARE(peer.readBytes(1), reply.left(1));
        // An expected 0101 is checked in two steps: the first 01 answers the question, and the
        // second comes only after the one byte file has been sent. A refusal ends with its single
        // byte.
        if (reply.front() == 1) {
            peer.send(buildFileDescriptor(QStringLiteral("f.txt"), 1) + "f");
            QCOMPARE(peer.readUntilClosed(), QByteArray::fromHex("01"));
        }
    }

    // A sender that hangs up while its question waits takes the question with it: the next
    // line answers the next request, not the gone one.
    void anAbandonedRequestIsNotAnsweredByTheNextLine()
    {
        auto cli = startReceiver({});
        QVERIFY(cli->waitForOutput("serverStarted"));
        {
            // Leaving the block destroys the peer and closes its socket while the question is
            // still open.
            RawPeer gone;
            QVERIFY(gone.connectTo(_port));
            gone.send(handshakeRequest(QStringLiteral("gone")));
            QVERIFY(cli->waitForError("gone wants to send files to you."));
        }
        // The "y" below must not be typed before the tool has dropped the request, or it would
        // answer the sender that has gone.
        QVERIFY(cli->waitForError("The connection request expired."));
        cli->process.write("y\n");
        QTest::qWait(200);

        RawPeer next;
        QVERIFY(next.connectTo(_port));
        next.send(handshakeRequest(QStringLiteral("next")));
        QVERIFY(cli->waitForError("next wants to send files to you."));
        // Half a second without a byte shows that the "y" was not saved up. The request is decided
        // only by the "n" that follows.
        QVERIFY(!next.socket.waitForReadyRead(500));
        cli->process.write("n\n");
        QCOMPARE(next.readBytes(1), QByteArray::fromHex("02"));
    }

    void endOfInputRefusesAtOnce()
    {
        auto cli = startReceiver({});
        QVERIFY(cli->waitForOutput("serverStarted"));
        // Closing the channel gives the tool end of file on its standard input, so no answer can
        // ever arrive.
        cli->process.closeWriteChannel();
        QTest::qWait(200);
        // The second round shows that the refusal holds for later requests and that the receiver
        // goes on listening after the first. The limit of three seconds makes a receiver that
        // waits for an answer fail.
        for (int request = 0; request < 2; ++request) {
            RawPeer peer;
            QVERIFY(peer.connectTo(_port));
            peer.send(handshakeRequest(QStringLiteral("late")));
            QCOMPARE(peer.readBytes(1, 3000), QByteArray::fromHex("02"));
        }
    }

    void storedAlwaysAcceptApplies()
    {
        {
            QSettings settings(settingsFile(), QSettings::IniFormat);
            settings.setValue(QStringLiteral("always_accept_transfers"), true);
        }
        auto cli = startReceiver({});
        QVERIFY(cli->waitForOutput("serverStarted"));
        // Neither --yes nor a typed answer is given, so the first 01 can only come from the stored
        // setting.
        QCOMPARE(sendFile("auto.txt", "a"), QByteArray::fromHex("0101"));
        QVERIFY(cli->waitForOutput("AUTO_ACCEPTED"));
    }

    void interruptExitsZero_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
    }
    void interruptExitsZero()
    {
        QFETCH(int, signalNumber);
        auto cli = startReceiver({QStringLiteral("--yes")});
        // The default action of both signals kills the process, which would not give exit code 0.
        // Waiting for readiness keeps the signal from arriving during start-up.
        QVERIFY(cli->waitForOutput("serverStarted"));
        cli->signal(signalNumber);
        QCOMPARE(cli->waitForExit(), 0);
    }

    void portInUseExitsOne()
    {
        QTcpServer occupant;
        // The port is taken before the tool starts, and the server object lives until the end of
        // the test, so it stays occupied throughout.
        QVERIFY(occupant.listen(QHostAddress::AnyIPv4, _port));
        auto cli = startReceiver({QStringLiteral("--yes")});
        QCOMPARE(cli->waitForExit(), 1);
        QCOMPARE(cli->errors, QStringLiteral("Cannot receive: TCP port %1 is not available; "
                                             "another program may be using it.\n")
                                  .arg(_port)
                                  .toUtf8());
        QVERIFY(!cli->output.contains("serverStarted"));
    }

    void wrongUsageExitsTwo_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no command") << QStringList();
        QTest::newRow("unknown command") << QStringList{"fetch"};
        QTest::newRow("unknown option") << QStringList{"receive", "--bogus"};
        QTest::newRow("dir without value") << QStringList{"receive", "--dir"};
        QTest::newRow("receive with --to") << QStringList{"receive", "--to", "1.2.3.4"};
    }
    void wrongUsageExitsTwo()
    {
        QFETCH(QStringList, arguments);
        // startReceiver() would put "receive" in front, and the rows without a command or with an
        // unknown one could not be tested.
        CliProcess cli(*_home, _port, freeTcpPort());
        cli.start(arguments);
        // Wrong usage has its own exit code, 2, apart from the 1 for a receiver that cannot start.
        // The usage text goes to standard error, so a program reading standard output gets nothing
        // to misread.
        QCOMPARE(cli.waitForExit(), 2);
        QVERIFY(cli.output.isEmpty());
        QVERIFY(cli.errors.contains("Usage:"));
    }
};

QTEST_GUILESS_MAIN(TestCliReceive)
#include "tst_cli_receive.moc"
