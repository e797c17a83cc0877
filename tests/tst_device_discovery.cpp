#include "test_support.h"

#include <QElapsedTimer>
#include <QNetworkInterface>
#include <QSet>
#include <QUdpSocket>

namespace {

TransferServiceConfig discoveryOn(quint16 port)
{
    TransferServiceConfig config;
    config.transferPort = freeTcpPort();
    config.discoveryPort = port;
    return config;
}

// Announces on loopback, as a peer on this machine would; the source is then 127.0.0.1.
class LoopbackPeer {
public:
    explicit LoopbackPeer(quint16 port)
        : _port(port)
    {
    }
    void send(const QByteArray &payload)
    {
        _socket.writeDatagram(payload, QHostAddress::LocalHost, _port);
    }

private:
    quint16 _port;
    QUdpSocket _socket;
};

QList<QPair<QString, QString>> peersOf(const QList<TransferEvent> &events)
{
    QList<QPair<QString, QString>> peers;
    for (const TransferEvent &event : events) {
        peers.append({event.fileName, event.message});
    }
    return peers;
}

const QByteArray sentinel = "Lumenrift:sentinel:10.9.9.9";

} // namespace

using Peers = QList<QPair<QString, QString>>;

class TestDeviceDiscovery : public QObject {
    Q_OBJECT

    quint16 _port = 0;

    // Waits until the engine has reported the sentinel datagram, so that everything sent
    // before it has been read.
    static bool waitForSentinel(const EventLog &log)
    {
        return QTest::qWaitFor([&] {
            const QList<TransferEvent> found = log.ofStatus(TransferStatus::deviceDiscovered);
            return !found.isEmpty() && found.last().fileName == QLatin1String("sentinel");
        });
    }
    static Peers heardBeforeSentinel(const EventLog &log)
    {
        Peers peers = peersOf(log.ofStatus(TransferStatus::deviceDiscovered));
        peers.removeLast();
        return peers;
    }

private Q_SLOTS:
    void init()
    {
        _port = freeUdpPort();
        QVERIFY(_port != 0);
    }

    // Each row is one burst of datagrams, read in one go; a foreign one never stops the rest.
    void readsPresenceDatagrams_data()
    {
        QTest::addColumn<QByteArrayList>("burst");
        QTest::addColumn<Peers>("heard");
        QTest::newRow("two pieces ignored") << QByteArrayList{"Lumenrift:pc"} << Peers{};
        QTest::newRow("loopback source: announced address")
            << QByteArrayList{"Lumenrift:pc:1.2.3.4"} << Peers{{"pc", "1.2.3.4"}};
        QTest::newRow("underscores shown as spaces")
            << QByteArrayList{"Lumenrift:my_pc:192.168.1.7"} << Peers{{"my pc", "192.168.1.7"}};
        QTest::newRow("extra fields ignored")
            << QByteArrayList{"Lumenrift:pc:10.0.0.8:x:y"} << Peers{{"pc", "10.0.0.8"}};
        QTest::newRow("invalid UTF-8 skipped, next still read")
            << QByteArrayList{"Lumenrift:\xff\xfe:10.0.0.1", "Lumenrift:next:10.0.0.2"}
            << Peers{{"next", "10.0.0.2"}};
        QTest::newRow("foreign datagrams skipped one by one")
            << QByteArrayList{"hello", "Lumenrift:a:10.0.0.1", "", "Lumenrift:pc",
                              "Lumenrift:b:10.0.0.2"}
            << Peers{{"a", "10.0.0.1"}, {"b", "10.0.0.2"}};
        QTest::newRow("every datagram reported, repeats too")
            << QByteArrayList{"Lumenrift:pc:10.0.0.8", "Lumenrift:pc:10.0.0.8",
                              "Lumenrift:pc:10.0.0.9"}
            << Peers{{"pc", "10.0.0.8"}, {"pc", "10.0.0.8"}, {"pc", "10.0.0.9"}};
        QTest::newRow("oversized and address-less datagrams skipped")
            << QByteArrayList{"Lumenrift:" + QByteArray(32000, 'n') + ":10.0.0.1",
                              "Lumenrift:pc:not-an-address", "Lumenrift:ok:10.0.0.3"}
            << Peers{{"ok", "10.0.0.3"}};
    }

    // Names heard once are listed only a few at a time; heard again a second later they are
    // steady and fill the table to its bound, and no further, each subnet then to its share.
    void forgedFloodFillsTheTableOnlyToItsBound()
    {
        TransferService service(discoveryOn(_port));
        EventLog log(service);
        ConsoleCapture console;
        QVERIFY(service.startDiscovery());
        QVERIFY(QTest::qWaitFor([&] { return log.has(TransferStatus::discoveryStarted); }));
        LoopbackPeer peer(_port);
        constexpr int forged = 400;
        const auto sendAll = [&] {
            for (int i = 0; i < forged; ++i) {
                // Each from an address of its own: one address alone holds only a few places.
                peer.send("Lumenrift:forged" + QByteArray::number(i) + ":10.1." +
                          QByteArray::number(i / 250) + '.' + QByteArray::number(i % 250 + 1));
                if (i % 50 == 49) {
                    QTest::qWait(20); // within what the socket buffers
                }
            }
        };
        const auto namesHeard = [&] {
            QSet<QString> names;
            for (const TransferEvent &event : log.ofStatus(TransferStatus::deviceDiscovered)) {
                names.insert(event.fileName);
            }
            return names;
        };
        // Listed now: found and not lost since.
        const auto listed = [&] {
            QSet<QString> names = namesHeard();
            for (const TransferEvent &event : log.ofStatus(TransferStatus::deviceLost)) {
                names.remove(event.fileName);
            }
            return names;
        };
        sendAll();
        QTest::qWait(300);
        QCOMPARE(namesHeard().size(), int(DeviceTable::maxUnproven));
        QTest::qWait(DeviceTable::beatGap.count());
        sendAll();
        // The first 256 fill the list; the later ones of the smaller subnet (10.1.1) then take
        // the places of the larger one's until each holds its share.
        QTRY_COMPARE(log.ofStatus(TransferStatus::deviceLost).size(), 128 - 6);
        QTest::qWait(100);
        QCOMPARE(listed().size(), int(DeviceTable::maxDevices));
        QVERIFY(listed().contains(QStringLiteral("forged377")));
        QVERIFY(!listed().contains(QStringLiteral("forged378")));
        QCOMPARE(console.lines.size(), 1);
        QVERIFY(console.lines.first().contains(QStringLiteral("256")));
    }
    // A flood of names from one address takes only its own places: every name is listed in its
    // turn, pushing out that address's oldest, and a peer at another address is still heard.
    void floodFromOneAddressLeavesRoomForOthers()
    {
        TransferService service(discoveryOn(_port));
        EventLog log(service);
        QVERIFY(service.startDiscovery());
        QVERIFY(QTest::qWaitFor([&] { return log.has(TransferStatus::discoveryStarted); }));
        LoopbackPeer peer(_port);
        constexpr int forged = 300;
        for (int i = 0; i < forged; ++i) {
            peer.send("Lumenrift:forged" + QByteArray::number(i) + ":10.1.1.1");
            if (i % 50 == 49) {
                QTest::qWait(20); // within what the socket buffers
            }
        }
        peer.send("Lumenrift:receiver:10.2.2.2");
        QVERIFY(QTest::qWaitFor([&] {
            const auto heard = log.ofStatus(TransferStatus::deviceDiscovered);
            return !heard.isEmpty() && heard.last().fileName == QLatin1String("receiver");
        }));
        QCOMPARE(log.ofStatus(TransferStatus::deviceDiscovered).size(), forged + 1);
        const QList<TransferEvent> lost = log.ofStatus(TransferStatus::deviceLost);
        QCOMPARE(lost.size(), forged - DeviceTable::maxNamesPerAddress);
        for (const TransferEvent &event : lost) {
            QCOMPARE(event.message, QStringLiteral("10.1.1.1"));
        }
    }

    void readsPresenceDatagrams()
    {
        QFETCH(QByteArrayList, burst);
        QFETCH(Peers, heard);
        TransferService service(discoveryOn(_port));
        EventLog log(service);
        QVERIFY(service.startDiscovery());
        QVERIFY(service.isDiscoveryRunning());
        QVERIFY(QTest::qWaitFor([&] { return log.has(TransferStatus::discoveryStarted); }));

        LoopbackPeer peer(_port);
        for (const QByteArray &payload : burst) {
            peer.send(payload);
        }
        peer.send(sentinel);
        QVERIFY(waitForSentinel(log));
        QCOMPARE(heardBeforeSentinel(log), heard);
        for (const TransferEvent &event : log.events) {
            QCOMPARE(event.direction, TransferDirection::send);
        }
    }

    void startWhileRunningChangesNothing()
    {
        TransferService service(discoveryOn(_port));
        EventLog log(service);
        QVERIFY(service.startDiscovery());
        QVERIFY(service.startDiscovery());
        LoopbackPeer(_port).send(sentinel);
        QVERIFY(waitForSentinel(log));
        QCOMPARE(log.ofStatus(TransferStatus::discoveryStarted).size(), 1);
        QCOMPARE(log.events.first().status, TransferStatus::discoveryStarted);
    }

    void stopWhileStoppedStillReportsTheStop()
    {
        TransferService service(discoveryOn(_port));
        EventLog log(service);
        QVERIFY(service.stopDiscovery());
        QVERIFY(!service.isDiscoveryRunning());
        QVERIFY(QTest::qWaitFor([&] { return !log.events.isEmpty(); }));
        QCOMPARE(log.events.first().status, TransferStatus::discoveryStopped);
        QCOMPARE(log.events.first().direction, TransferDirection::send);
    }

    // Peers dropped by a stop are forgotten silently; after a restart the table starts empty.
    void restartForgetsPeersWithoutLosingThem()
    {
        TransferService service(discoveryOn(_port));
        EventLog log(service);
        LoopbackPeer peer(_port);
        service.startDiscovery();
        peer.send("Lumenrift:old:10.0.0.1");
        QVERIFY(QTest::qWaitFor([&] { return log.has(TransferStatus::deviceDiscovered); }));
        service.stopDiscovery();
        QVERIFY(!service.isDiscoveryRunning());
        // The socket is closed at once: the port can be taken exclusively.
        QUdpSocket exclusive;
        QVERIFY2(exclusive.bind(QHostAddress::AnyIPv4, _port, QUdpSocket::DontShareAddress),
                 qPrintable(exclusive.errorString()));
        exclusive.close();
        service.startDiscovery();
        QVERIFY(service.isDiscoveryRunning());
        peer.send("Lumenrift:new:10.0.0.2");

        // "old" was heard before "new": had it been kept, it would be lost first.
        QVERIFY(QTest::qWaitFor([&] { return log.has(TransferStatus::deviceLost); }, 8000));
        const QList<TransferStatus> expected{
            TransferStatus::discoveryStarted, TransferStatus::deviceDiscovered,
            TransferStatus::discoveryStopped, TransferStatus::discoveryStarted,
            TransferStatus::deviceDiscovered, TransferStatus::deviceLost};
        QList<TransferStatus> statuses;
        for (const TransferEvent &event : log.events) {
            statuses.append(event.status);
        }
        QCOMPARE(statuses, expected);
        QCOMPARE(log.ofStatus(TransferStatus::deviceLost).first().fileName, QStringLiteral("new"));
    }

    void silentPeerIsLostAfterTheExpiry()
    {
        TransferService service(discoveryOn(_port));
        EventLog log(service);
        service.startDiscovery();
        LoopbackPeer peer(_port);
        peer.send("Lumenrift:quiet_one:10.0.0.3");
        QElapsedTimer sinceHeard;
        QVERIFY(QTest::qWaitFor([&] { return log.has(TransferStatus::deviceDiscovered); }));
        sinceHeard.start();
        QVERIFY(QTest::qWaitFor([&] { return log.has(TransferStatus::deviceLost); }, 8000));
        const qint64 delay = sinceHeard.elapsed();
        qInfo("peer lost %lld ms after it was heard", delay);
        // Loose bounds: 3.5 to 4.5 s on an idle machine.
        QVERIFY2(delay >= 3000 && delay <= 6000, QByteArray::number(delay));
        const TransferEvent lost = log.ofStatus(TransferStatus::deviceLost).first();
        QCOMPARE(lost.fileName, QStringLiteral("quiet one"));
        QCOMPARE(lost.message, QStringLiteral("10.0.0.3"));
        QCOMPARE(lost.direction, TransferDirection::send);
    }

    void busyPortIsReportedAndRetried()
    {
        QUdpSocket blocker;
        QVERIFY(blocker.bind(QHostAddress::AnyIPv4, _port, QUdpSocket::DontShareAddress));
        TransferService service(discoveryOn(_port));
        EventLog log(service);
        {
            ConsoleCapture console;
            QVERIFY(service.startDiscovery());
            QVERIFY(!service.isDiscoveryRunning());
            QCOMPARE(console.lines.size(), 1);
            QVERIFY2(console.lines.first().startsWith(
                         QLatin1String("Failed to start desktop UDP discovery: ")),
                     qPrintable(console.lines.first()));
        }
        QTest::qWait(100);
        QVERIFY(!log.has(TransferStatus::discoveryStarted));

        blocker.close();
        QVERIFY(service.startDiscovery());
        QVERIFY(service.isDiscoveryRunning());
        QVERIFY(QTest::qWaitFor([&] { return log.has(TransferStatus::discoveryStarted); }));
    }

    // Several listeners on one machine (the application and the command-line tool) coexist.
    void listenersShareThePort()
    {
        TransferService first(discoveryOn(_port));
        TransferService second(discoveryOn(_port));
        first.startDiscovery();
        second.startDiscovery();
        QVERIFY(first.isDiscoveryRunning());
        QVERIFY(second.isDiscoveryRunning());
    }

    // Only meaningful where loopback is the only adapter, as in the test namespace.
    void loopbackOnlyMachineHasNoAddresses()
    {
        for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
            if (!interface.flags().testFlag(QNetworkInterface::IsLoopBack) &&
                !interface.addressEntries().isEmpty()) {
                QSKIP("this machine has adapters besides loopback");
            }
        }
        TransferService service(discoveryOn(_port));
        ConsoleCapture console;
        QVERIFY(service.getIpAddresses().isEmpty());
        QVERIFY(console.lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDeviceDiscovery)
#include "tst_device_discovery.moc"
