// skimlane-cli send --to NAME on loopback: names are heard from announcements the test makes,
// and the file goes to receiving engines in this process, one per loopback address.
#include "cli_process.h"
#include "loopback_receivers.h"
#include "test_support.h"

#include <QUdpSocket>

// Runs the command-line sender as a separate process and judges it by its exit code, its standard
// error and what arrives at receivers in the test process. Before each test, init() makes a fresh
// home with a small file in it and picks free ports, which the sender, the receivers and the
// announcements then share. A test has its receivers listening before startSend() launches the
// process, and announceUntil() repeats the datagrams until that process ends. Both sides are
// checked, so a refused name must also leave the receivers without a connection attempt.
class TestCliSendByName : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _home;
    quint16 _transferPort = 0;
    quint16 _discoveryPort = 0;
    QString _file;
    QUdpSocket _announcer;

    std::unique_ptr<CliProcess> startSend(const QString &to)
    {
        auto cli = std::make_unique<CliProcess>(*_home, _transferPort, _discoveryPort);
        cli->start({QStringLiteral("send"), QStringLiteral("--to"), to, _file});
        return cli;
    }
    // Announces like a device would, every 200 ms while the wait lasts.
    bool announceUntil(CliProcess &cli, const QList<QByteArray> &datagrams, int timeoutMs)
    {
        // True as soon as the process has ended, false once the time is up. The clock is read only
        // between rounds, so the wait may overrun by about one round.
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            for (const QByteArray &datagram : datagrams) {
                _announcer.writeDatagram(datagram, QHostAddress::LocalHost, _discoveryPort);
            }
            // The wait paces the rounds and also runs the event loop, which the receivers in this
            // process and the state of the QProcess depend on; a plain sleep would stall them.
            if (QTest::qWaitFor([&] { return cli.process.state() == QProcess::NotRunning; }, 200)) {
                return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        // Assigning a new directory deletes the one of the test before, with all it held.
        _home = std::make_unique<QTemporaryDir>();
        _transferPort = freeTcpPort();
        _discoveryPort = freeUdpPort();
        QVERIFY(_transferPort != 0 && _discoveryPort != 0);
        _file = _home->filePath(QStringLiteral("note.txt"));
        QFile file(_file);
        // "by name" is 7 bytes. The file is closed when it goes out of scope here, so the content
        // is on disk before a test starts the sender.
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("by name") == 7);
    }

    void sendsOnlyToANameOneDeviceAnswersTo_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QByteArray>>("announcements");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("receiver"); // "": none gets the file
        QTest::addColumn<QString>("error");    // on standard error after the status line
        // Loopback sources do not name a peer: the announced addresses are used.
        QTest::newRow("one device, letter case ignored")
            << "ANN laptop"
            << QList<QByteArray>{"Lumenrift:Other:127.0.0.1", "Lumenrift:Ann_Laptop:127.0.0.2"} << 0
            << "127.0.0.2"
            << "All 1 Files Sent Successfully!\n";
        // "vm" and "VM" differ only in letter case, so both addresses match and the sender must
        // not choose: exit code 2, and the message lists both.
        QTest::newRow("two devices of one name")
            << "vm" << QList<QByteArray>{"Lumenrift:vm:127.0.0.1", "Lumenrift:VM:127.0.0.2"} << 2
            << ""
            << "skimlane-cli: Several devices answer to the name \"vm\": 127.0.0.1, 127.0.0.2. "
               "Give one of these addresses with --to.\n";
    }
    void sendsOnlyToANameOneDeviceAnswersTo()
    {
        QFETCH(QString, name);
        QFETCH(QList<QByteArray>, announcements);
        QFETCH(int, exitCode);
        QFETCH(QString, receiver);
        QFETCH(QString, error);
        // Two real receivers on the transfer port, one per loopback address.
        Receiver first(QStringLiteral("127.0.0.1"), _transferPort, true);
        Receiver second(QStringLiteral("127.0.0.2"), _transferPort, true);
        QVERIFY(first.listening && second.listening);

        auto cli = startSend(name);
        // This wait also ensures that the status line is already in the errors, which the cut by
        // its length below relies on.
        QVERIFY2(cli->waitForError("Listening up to 3 seconds"), cli->errors.constData());
        QVERIFY(announceUntil(*cli, announcements, 10000));
        QCOMPARE(cli->waitForExit(), exitCode);
        const QByteArray status = "Listening up to 3 seconds for devices by name...\n";
        QCOMPARE(QString::fromUtf8(cli->errors.mid(status.size())), error);
        if (receiver.isEmpty()) {
            QVERIFY(!first.log->has(TransferStatus::connecting));
            QVERIFY(!second.log->has(TransferStatus::connecting));
            return;
        }
        Receiver &chosen = receiver == QLatin1String("127.0.0.1") ? first : second;
        // The sender may exit before this process has handled the last events of the transfer, so
        // the stored file is waited for.
        QVERIFY(QTest::qWaitFor([&] { return !chosen.stored().isEmpty(); }));
        QCOMPARE(readFile(chosen.stored().first().message), QByteArray("by name"));
        QVERIFY(!(&chosen == &first ? second : first).log->has(TransferStatus::connecting));
    }

    void unknownNameIsAClearError()
    {
        QElapsedTimer clock;
        clock.start();
        // Listens at the very address that is announced, so a send to the wrong name would show up
        // as a connection.
        Receiver receiver(QStringLiteral("127.0.0.1"), _transferPort, true);
        QVERIFY(receiver.listening);
        auto cli = startSend(QStringLiteral("nobody"));
        QVERIFY(announceUntil(*cli, {"Lumenrift:somebody:127.0.0.1"}, 10000));
        QCOMPARE(cli->waitForExit(), 1);
        // It listened (about 3 s; timers of that length may fire a little early).
        QVERIFY2(clock.elapsed() >= 2500, QByteArray::number(clock.elapsed()));
        QVERIFY2(cli->errors.contains("skimlane-cli: No device named \"nobody\" was heard in 3 "
                                      "seconds; is it on this network with its receiver running?"),
                 cli->errors.constData());
        QVERIFY(!receiver.log->has(TransferStatus::connecting));
    }

    void busyDiscoveryPortIsAClearError()
    {
        QUdpSocket blocker;
        // An exclusive bind, held until the test ends, keeps the sender from sharing the port.
        QVERIFY(blocker.bind(QHostAddress::AnyIPv4, _discoveryPort, QUdpSocket::DontShareAddress));
        auto cli = startSend(QStringLiteral("pc"));
        QCOMPARE(cli->waitForExit(), 1);
        // The whole output is compared, so the line about listening must not have been printed
        // first.
        QCOMPARE(cli->errors, QStringLiteral("skimlane-cli: Cannot listen for device names on UDP "
                                             "port %1; give the receiver's IPv4 address with "
                                             "--to instead.\n")
                                  .arg(_discoveryPort)
                                  .toUtf8());
    }
};

QTEST_GUILESS_MAIN(TestCliSendByName)
#include "tst_cli_send_by_name.moc"
