/*
 * Runs skimlane-cli discover as a process of its own and plays the other devices by sending
 * announcements to its UDP port over loopback. The checks cover the JSON and the readable lines,
 * the running time, the exit codes and the message for a taken port. A test that announces has to
 * wait for "Listening for devices" on standard error first, since a datagram sent before the port
 * is bound is lost.
 */
#include "cli_process.h"
#include "test_support.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUdpSocket>

class TestCliDiscover : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _home;
    quint16 _port = 0;
    QUdpSocket _peer;

    // The tool listens on the test's own _port, which announce() sends to and the busy-port test
    // blocks; the TCP port is just a free one.
    std::unique_ptr<CliProcess> startDiscover(const QStringList &arguments)
    {
        auto cli = std::make_unique<CliProcess>(*_home, freeTcpPort(), _port);
        cli->start(QStringList{QStringLiteral("discover")} + arguments);
        return cli;
    }
    // The datagrams come from loopback, so the addresses the tool reports have to come from the
    // payload's third field.
    void announce(const QByteArray &payload)
    {
        _peer.writeDatagram(payload, QHostAddress::LocalHost, _port);
    }

private Q_SLOTS:
    void init()
    {
        _home = std::make_unique<QTemporaryDir>();
        _port = freeUdpPort();
        QVERIFY(_port != 0);
    }

    void jsonNamesFoundAndLostDevices()
    {
        // Six seconds outlast the latest loss, at about 4.5 s after the last announcement.
        auto cli = startDiscover(
            {QStringLiteral("--json"), QStringLiteral("--seconds"), QStringLiteral("6")});
        QVERIFY2(cli->waitForError("Listening for devices"), cli->errors.constData());
        // Six datagrams from two devices: the repeats must not give further "found" lines.
        for (int i = 0; i < 3; ++i) {
            announce("Lumenrift:Ann_laptop:192.168.1.20");
            announce("Lumenrift:pc:10.0.0.5");
        }
        // Silent from now on: both are lost 3.5 to 4.5 s later.
        QCOMPARE(cli->waitForExit(), 0);
        const QList<QJsonObject> lines = jsonLines(cli->output);
        const auto device = [](const char *event, const char *name, const char *address) {
            return QJsonObject{{"event", event}, {"name", name}, {"address", address}};
        };
        // The whole list is compared, so the order counts and an extra line fails. The underscore
        // of Ann_laptop comes back as a space.
        QCOMPARE(lines, (QList<QJsonObject>{device("found", "Ann laptop", "192.168.1.20"),
                                            device("found", "pc", "10.0.0.5"),
                                            device("lost", "Ann laptop", "192.168.1.20"),
                                            device("lost", "pc", "10.0.0.5")}));
    }

    void readableLinesForFoundAndLost()
    {
        auto cli = startDiscover({QStringLiteral("--seconds"), QStringLiteral("8")});
        QVERIFY2(cli->waitForError("Listening for devices"), cli->errors.constData());
        announce("Lumenrift:quiet_pc:10.0.0.7");
        QVERIFY(cli->waitForOutput("deviceDiscovered quiet pc: 10.0.0.7\n"));
        QVERIFY(cli->waitForOutput("deviceLost quiet pc: 10.0.0.7\n", 8000));
        QCOMPARE(cli->waitForExit(), 0);
        QCOMPARE(cli->output, QByteArray("deviceDiscovered quiet pc: 10.0.0.7\n"
                                         "deviceLost quiet pc: 10.0.0.7\n"));
    }

    void endsAfterTheGivenSeconds_data()
    {
        QTest::addColumn<QString>("seconds");
        QTest::addColumn<int>("atLeastMs");
        // Zero is a valid time that ends the run, not a sign for "no limit".
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("fraction") << "0.7" << 700;
        QTest::newRow("whole") << "2" << 2000;
    }
    void endsAfterTheGivenSeconds()
    {
        QFETCH(QString, seconds);
        QFETCH(int, atLeastMs);
        QElapsedTimer clock;
        clock.start();
        auto cli = startDiscover({QStringLiteral("--seconds"), seconds});
        // Not before its time; the generous wait only catches a run that never ends.
        QCOMPARE(cli->waitForExit(atLeastMs + 15000), 0);
        // The clock starts before the process does, so start-up time can only lengthen the
        // reading.
        QVERIFY2(clock.elapsed() >= atLeastMs, QByteArray::number(clock.elapsed()));
        QCOMPARE(cli->output, QByteArray());
    }

    void busyPortFailsWithOneSentence()
    {
        QUdpSocket blocker;
        QVERIFY(blocker.bind(QHostAddress::AnyIPv4, _port, QUdpSocket::DontShareAddress));
        auto cli = startDiscover({});
        QCOMPARE(cli->waitForExit(), 1);
        // All of standard error is compared, so a second line about the same failure would fail
        // here.
        QCOMPARE(cli->errors, QStringLiteral("Cannot listen for devices on UDP port %1; another "
                                             "program may be using it.\n")
                                  .arg(_port)
                                  .toUtf8());
        QCOMPARE(cli->output, QByteArray());
    }

    void interruptAnswers130()
    {
        auto cli = startDiscover({QStringLiteral("--seconds"), QStringLiteral("60")});
        // A signal that comes before the tool is ready for it could end the process by default,
        // without an exit code of its own.
        QVERIFY2(cli->waitForError("Listening for devices"), cli->errors.constData());
        cli->signal(SIGINT);
        // The shell's convention: 128 plus 2, the number of SIGINT. With 60 seconds asked for, the
        // run cannot have ended by itself.
        QCOMPARE(cli->waitForExit(), 130);
    }
};

QTEST_GUILESS_MAIN(TestCliDiscover)
#include "tst_cli_discover.moc"
