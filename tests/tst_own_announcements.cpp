#include "app_fixture.h"
#include "presence_datagram.h"
#include "send_screen_state.h"

#include <QSignalSpy>
#include <QTest>
#include <QUdpSocket>

// This machine hears its own announcements like any other device's: discovery reports them, and
// the Send screen lists only the others. Real datagrams on the addresses of a network namespace
// of its own whose links lead nowhere (with_lan_addresses.sh).
class TestOwnAnnouncements : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theSendScreenListsOnlyOtherDevices()
    {
        AppFixture app;
        const QStringList own = app.engine->getIpAddresses();
        if (own.isEmpty()) {
            QSKIP("no address to announce on: run through with_lan_addresses.sh");
        }
        QSignalSpy stream(app.engine.get(), &TransferService::transferEvents);
        SendScreenState state(*app.context);
        state.start();
        QVERIFY(app.engine->isDiscoveryRunning());
        // Announces this machine on each of its addresses, once a second.
        QVERIFY(app.engine->startServer(app.receivedFolder()));

        const auto heardOwn = [&] {
            QStringList heard;
            for (const QList<QVariant> &signal : std::as_const(stream)) {
                const auto event = signal.first().value<TransferEvent>();
                if (event.status == TransferStatus::deviceDiscovered &&
                    own.contains(event.message) && !heard.contains(event.message)) {
                    heard.append(event.message);
                }
            }
            return heard.size();
        };
        // Another device, from loopback: its announced address is the one it is reached at.
        QUdpSocket peer;
        const QByteArray other = Presence::buildDatagram(QStringLiteral("studio"),
                                                         QStringLiteral("10.0.0.99"));
        QVERIFY(QTest::qWaitFor(
            [&] {
                peer.writeDatagram(other, QHostAddress::LocalHost, app.config.discoveryPort);
                return heardOwn() == own.size() && !state.deviceList().devices().isEmpty();
            },
            5000));
        // And a round more, for any late own announcement to have its chance.
        QTest::qWait(1200);

        const QList<DeviceListModel::Device> expected{
            {QStringLiteral("10.0.0.99"), QStringLiteral("studio")}};
        QCOMPARE(state.deviceList().devices(), expected);
        QCOMPARE(state.deviceList().selected(), QStringList{QStringLiteral("10.0.0.99")});
    }
};

QTEST_GUILESS_MAIN(TestOwnAnnouncements)
#include "tst_own_announcements.moc"
