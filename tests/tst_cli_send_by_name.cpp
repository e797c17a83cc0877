// skimlane-cli send --to NAME on loopback: names are heard from announcements the test makes,
// and the file goes to a receiving engine in this process.
#include "cli_process.h"
#include "test_support.h"

#include <QUdpSocket>

class TestCliSendByName : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _home;
    std::unique_ptr<TransferService> _receiver;
    std::unique_ptr<EventLog> _received;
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
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            for (const QByteArray &datagram : datagrams) {
                _announcer.writeDatagram(datagram, QHostAddress::LocalHost, _discoveryPort);
            }
            if (QTest::qWaitFor([&] { return cli.process.state() == QProcess::NotRunning; }, 200)) {
                return true;
            }
        }
        return false;
    }

private Q_SLOTS:
    void init()
    {
        _home = std::make_unique<QTemporaryDir>();
        _transferPort = freeTcpPort();
        _discoveryPort = freeUdpPort();
        QVERIFY(_transferPort != 0 && _discoveryPort != 0);
        TransferServiceConfig config;
        config.transferPort = _transferPort;
        config.discoveryPort = freeUdpPort();
        config.settingsFile = _home->filePath(QStringLiteral("receiver.ini"));
        config.acceptAllOverride = true;
        _receiver = std::make_unique<TransferService>(config);
        _received = std::make_unique<EventLog>(*_receiver);
        const QString inbox = _home->filePath(QStringLiteral("inbox"));
        QVERIFY(QDir().mkpath(inbox));
        QVERIFY(_receiver->startServer(inbox));
        _file = _home->filePath(QStringLiteral("note.txt"));
        QFile file(_file);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write("by name") == 7);
    }
    void cleanup()
    {
        _received.reset();
        _receiver.reset();
    }

    void sendsToTheFirstAddressHeardForTheName()
    {
        auto cli = startSend(QStringLiteral("ANN laptop"));
        QVERIFY2(cli->waitForError("Listening up to 3 seconds"), cli->errors.constData());
        // Loopback sources do not name a peer: the announced addresses are used.
        QVERIFY(announceUntil(*cli,
                              {"Lumenrift:Other:127.0.0.3", "Lumenrift:Ann_Laptop:127.0.0.1",
                               "Lumenrift:ann_laptop:127.0.0.2"},
                              10000));
        QCOMPARE(cli->waitForExit(), 0);
        QVERIFY2(cli->errors.contains("Ann Laptop: sending to 127.0.0.1; also heard at 127.0.0.2"),
                 cli->errors.constData());
        QVERIFY(QTest::qWaitFor([&] { return _received->has(TransferStatus::completed); }));
        QFile stored(_received->ofStatus(TransferStatus::completed).first().message);
        QVERIFY(stored.open(QIODevice::ReadOnly));
        QCOMPARE(stored.readAll(), QByteArray("by name"));
    }

    void unknownNameIsAClearError()
    {
        QElapsedTimer clock;
        clock.start();
        auto cli = startSend(QStringLiteral("nobody"));
        QVERIFY(announceUntil(*cli, {"Lumenrift:somebody:127.0.0.1"}, 10000));
        QCOMPARE(cli->waitForExit(), 1);
        // It listened (about 3 s; timers of that length may fire a little early).
        QVERIFY2(clock.elapsed() >= 2500, QByteArray::number(clock.elapsed()));
        QVERIFY2(cli->errors.contains("no device named 'nobody' was heard in 3 seconds"),
                 cli->errors.constData());
        QVERIFY(!_received->has(TransferStatus::connecting));
    }

    void busyDiscoveryPortIsAClearError()
    {
        QUdpSocket blocker;
        QVERIFY(blocker.bind(QHostAddress::AnyIPv4, _discoveryPort, QUdpSocket::DontShareAddress));
        auto cli = startSend(QStringLiteral("pc"));
        QCOMPARE(cli->waitForExit(), 1);
        QVERIFY2(cli->errors.contains("Failed to start desktop UDP discovery: "),
                 cli->errors.constData());
        QVERIFY2(cli->errors.contains("cannot listen for device names"), cli->errors.constData());
    }
};

QTEST_GUILESS_MAIN(TestCliSendByName)
#include "tst_cli_send_by_name.moc"
