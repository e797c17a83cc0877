#include "app_fixture.h"
#include "device_name_state.h"
#include "presence_datagram.h"

#include <QElapsedTimer>
#include <QNetworkDatagram>
#include <QTest>
#include <QUdpSocket>

// The name the menu gives this device is announced from the engine's next announcement, with
// no restart: real datagrams, heard on this machine's own broadcast port. Runs inside a network
// namespace of its own whose only links lead nowhere (with_lan_addresses.sh), so that the
// engine has addresses to announce on.
class TestAnnouncedName : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aNewNameIsAnnouncedFromTheNextTick()
    {
        AppFixture app;
        if (app.engine->getIpAddresses().isEmpty()) {
            QSKIP("no address to announce on: run through with_lan_addresses.sh");
        }
        QUdpSocket listener;
        QVERIFY(listener.bind(QHostAddress::AnyIPv4, app.config.discoveryPort,
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint));
        // Announced names, with when each was read.
        QList<QPair<QString, qint64>> heard;
        QElapsedTimer clock;
        clock.start();
        connect(&listener, &QUdpSocket::readyRead, this, [&] {
            while (listener.hasPendingDatagrams()) {
                const QByteArray data = listener.receiveDatagram().data();
                heard.append({QString::fromUtf8(data.split(':').value(1)), clock.elapsed()});
            }
        });
        QVERIFY(app.engine->startServer(app.receivedFolder()));

        const QString before = Presence::announcedName(app.engine->getDeviceName());
        QTRY_VERIFY(!heard.isEmpty());
        QCOMPARE(heard.constFirst().first, before);

        DeviceNameState names(*app.context);
        const QString chosen = QStringLiteral("Studio PC 7");
        const QString after = Presence::announcedName(chosen);
        QVERIFY(after != before);
        // Just after a round, so that the next one is nearly a second away.
        const qsizetype rounds = heard.size();
        QTRY_VERIFY(heard.size() > rounds);
        QVERIFY(names.rename(chosen));
        const qint64 renamedAt = clock.elapsed();
        const qsizetype sinceRename = heard.size();

        QTRY_VERIFY_WITH_TIMEOUT(heard.constLast().first == after, 5000);
        qsizetype first = sinceRename;
        while (heard[first].first != after) {
            ++first;
        }
        const qint64 delay = heard[first].second - renamedAt;
        qInfo("new name heard %lld ms after the rename", delay);
        // One announcement a second: the next one carries it (loose for a loaded machine).
        QVERIFY2(delay <= 2500, QByteArray::number(delay));
        // And every one after it.
        QTest::qWait(2200);
        for (qsizetype i = first; i < heard.size(); ++i) {
            QCOMPARE(heard[i].first, after);
        }
        QVERIFY(heard.size() - first >= 2);
    }
};

QTEST_GUILESS_MAIN(TestAnnouncedName)
#include "tst_announced_name.moc"
