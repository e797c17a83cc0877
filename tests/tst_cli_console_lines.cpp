// The engine's console lines reach standard error only with --verbose; without it each failure
// is told once, by the tool, in the language of the run.
#include "cli_process.h"
#include "localization.h"
#include "test_support.h"

namespace {

// What the run finds in its way.
enum class Obstacle { none, discoveryPortTaken, transferPortTaken };

} // namespace

// Lets the test table hold the enum as a column, for addColumn() and QFETCH.
Q_DECLARE_METATYPE(Obstacle)

class TestCliConsoleLines : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _home;

    // Gives an empty string when the file cannot be opened or fewer than five bytes are written.
    // The file is closed on return, so its content is in place before the tool starts.
    QString writeFile() const
    {
        const QString path = _home->filePath(QStringLiteral("note.txt"));
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write("hello") == 5 ? path : QString();
    }

private Q_SLOTS:
    // Runs before each row: the new folder replaces the former one, which is deleted with its
    // pointer, so settings and files do not carry over from one run to the next.
    void init()
    {
        _home = std::make_unique<QTemporaryDir>();
        QVERIFY(_home->isValid());
    }

    // Apart from the Russian row, the rows come in pairs, the same job without and with --verbose.
    // The tool's own sentence is expected once in both, while the engine's line moves from "never"
    // to "once". That way a wording that no longer matches the engine's fails in the verbose row,
    // where the quiet row would go on passing.
    void engineLinesOnlyWhenVerbose_data()
    {
        QTest::addColumn<QStringList>("arguments"); // FILE: a readable file
        QTest::addColumn<Obstacle>("obstacle");
        QTest::addColumn<bool>("lanAddresses"); // run where the engine has addresses to rank
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QStringList>("once"); // on standard error exactly once; PORT: the port
        QTest::addColumn<QStringList>("never");

        // A fixed address can be expected because both rows run through the wrapper script; on a
        // plain run the choice would depend on the machine's own network.
        const QString addressChoice = "Selected best desktop IP: 192.168.1.23";
        QTest::newRow("address choice, quiet")
            << QStringList{"discover", "--seconds", "0.2"} << Obstacle::none << true << 0
            << QStringList{"Listening for devices for 0.2 s"} << QStringList{addressChoice};
        QTest::newRow("address choice, --verbose")
            << QStringList{"discover", "--seconds", "0.2", "--verbose"} << Obstacle::none << true
            << 0 << QStringList{addressChoice, "Listening for devices"} << QStringList{};

        // Just the fixed start of the engine's line is compared; what follows the colon is left
        // open.
        const QString discoveryLine = "Failed to start desktop UDP discovery: ";
        const QString noDiscovery =
            "Cannot listen for devices on UDP port PORT; another program may be using it.";
        QTest::newRow("discovery port taken")
            << QStringList{"discover"} << Obstacle::discoveryPortTaken << false << 1
            << QStringList{noDiscovery} << QStringList{discoveryLine};
        QTest::newRow("discovery port taken, --verbose")
            << QStringList{"--verbose", "discover"} << Obstacle::discoveryPortTaken << false << 1
            << QStringList{noDiscovery, discoveryLine} << QStringList{};
        // The English sentence is listed under "never" too, so a run that tells the failure in
        // both languages fails.
        QTest::newRow("discovery port taken, in Russian")
            << QStringList{"discover", "--lang", "ru"} << Obstacle::discoveryPortTaken << false << 1
            << QStringList{"Не удаётся слушать устройства на UDP-порту PORT; возможно, его "
                           "занимает другая программа."}
            << QStringList{discoveryLine, "Cannot listen"};

        const QString noNames = "Cannot listen for device names on UDP port PORT; give the "
                                "receiver's IPv4 address with --to instead.";
        // A receiver given by name has to be heard on the discovery port first, so a taken port
        // ends the send. The rows further down that send to an IPv4 address have no such obstacle.
        QTest::newRow("names without discovery")
            << QStringList{"send", "--to", "pc", "FILE"} << Obstacle::discoveryPortTaken << false
            << 1 << QStringList{noNames} << QStringList{discoveryLine};
        QTest::newRow("names without discovery, --verbose")
            << QStringList{"send", "--to", "pc", "FILE", "--verbose"}
            << Obstacle::discoveryPortTaken << false << 1 << QStringList{noNames, discoveryLine}
            << QStringList{};

        const QString serverLine = "Failed to start desktop server: ";
        const QString noServer =
            "Cannot receive: TCP port PORT is not available; another program may be using it.";
        QTest::newRow("transfer port taken")
            << QStringList{"receive", "--yes"} << Obstacle::transferPortTaken << false << 1
            << QStringList{noServer} << QStringList{serverLine};
        QTest::newRow("transfer port taken, --verbose")
            << QStringList{"receive", "--yes", "--verbose"} << Obstacle::transferPortTaken << false
            << 1 << QStringList{noServer, serverLine} << QStringList{};

        const QString sendLine = "Desktop send error: ";
        const QString refused = "Connection refused. Make sure the receiver is ready on the "
                                "Receive screen.";
        // No obstacle is needed: the transfer port was just found free, so nothing listens there
        // and the connection is refused.
        QTest::newRow("refused send")
            << QStringList{"send", "--to", "127.0.0.1", "FILE"} << Obstacle::none << false << 1
            << QStringList{refused} << QStringList{sendLine};
        QTest::newRow("refused send, --verbose")
            << QStringList{"send", "--to", "127.0.0.1", "FILE", "--verbose"} << Obstacle::none
            << false << 1 << QStringList{refused, sendLine} << QStringList{};
    }
    void engineLinesOnlyWhenVerbose()
    {
        QFETCH(QStringList, arguments);
        QFETCH(Obstacle, obstacle);
        QFETCH(bool, lanAddresses);
        QFETCH(int, exitCode);
        QFETCH(QStringList, once);
        QFETCH(QStringList, never);

        // Chosen before the obstacle is set up, so that the occupying socket and the tool are
        // given the same number.
        const quint16 transferPort = freeTcpPort();
        const quint16 discoveryPort = freeUdpPort();
        // Declared at this level so that a taken port stays taken until the function ends, after
        // the tool has exited.
        QTcpServer transferOccupant;
        QUdpSocket discoveryOccupant;
        // Stays 0 where no port is taken; the texts of those rows hold no PORT.
        quint16 port = 0;
        if (obstacle == Obstacle::transferPortTaken) {
            QVERIFY(transferOccupant.listen(QHostAddress::AnyIPv4, transferPort));
            port = transferPort;
        } else if (obstacle == Obstacle::discoveryPortTaken) {
            // Without DontShareAddress the tool might be able to bind the same port beside this
            // socket, and the obstacle would be none.
            QVERIFY(discoveryOccupant.bind(QHostAddress::AnyIPv4, discoveryPort,
                                           QUdpSocket::DontShareAddress));
            port = discoveryPort;
        }
        // Just an argument that is exactly FILE is replaced, and just the first one; a row has one
        // at most.
        if (const qsizetype file = arguments.indexOf(QStringLiteral("FILE")); file >= 0) {
            arguments[file] = writeFile();
        }

        CliProcess cli(*_home, transferPort, discoveryPort);
        if (lanAddresses) {
            // The script is the program that is started here; the tool's path and then the tool's
            // own arguments are passed to it.
            cli.process.start(QStringLiteral(SKIMLANE_WITH_LAN_ADDRESSES),
                              QStringList{QStringLiteral(SKIMLANE_CLI)} + arguments);
        } else {
            cli.start(arguments);
        }
        // The output is searched after the exit, when nothing more can be written; before that, a
        // "never" text might still be on its way.
        QCOMPARE(cli.waitForExit(20000), exitCode);
        const QString errors = QString::fromUtf8(cli.errors);
        // Taken by value, because PORT is replaced in it. A count of exactly one also catches a
        // failure that is told twice.
        for (QString text : std::as_const(once)) {
            text.replace(QStringLiteral("PORT"), QString::number(port));
            QVERIFY2(errors.count(text) == 1,
                     qPrintable(text + QStringLiteral("\n---\n") + errors));
        }
        for (const QString &text : std::as_const(never)) {
            QVERIFY2(!errors.contains(text), qPrintable(text + QStringLiteral("\n---\n") + errors));
        }
    }
};

QTEST_GUILESS_MAIN(TestCliConsoleLines)
#include "tst_cli_console_lines.moc"
