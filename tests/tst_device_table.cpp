#include "device_table.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

using Clock = DeviceTable::Clock;
const Clock::time_point start{};

Presence::Announcement peer(const char *name, const char *address)
{
    return {QString::fromUtf8(name), QString::fromUtf8(address)};
}

} // namespace

class TestDeviceTable : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One peer heard at the given times (ms); which sweeps (ms) report it lost.
    void expiresAfterSilenceOfMoreThan3500ms_data()
    {
        QTest::addColumn<QList<int>>("heardAtMs");
        QTest::addColumn<QList<double>>("sweepsMs");
        QTest::addColumn<double>("lostAtSweepMs"); // -1: never lost
        QTest::newRow("heard once, sweeps every second")
            << QList<int>{0} << QList<double>{1000, 2000, 3000, 4000, 5000} << 4000.0;
        QTest::newRow("exactly 3500 ms is kept")
            << QList<int>{0} << QList<double>{3500, 3501} << 3501.0;
        QTest::newRow("3500.9 ms counts as 3500") << QList<int>{0} << QList<double>{3500.9} << -1.0;
        QTest::newRow("heard again at 3 s, kept past 6.5 s")
            << QList<int>{0, 3000} << QList<double>{1000, 2000, 3000, 4000, 5000, 6000, 6500, 7000}
            << 7000.0;
        QTest::newRow("announcing every second stays")
            << QList<int>{0, 1000, 2000, 3000, 4000} << QList<double>{1500, 2500, 3500, 4500}
            << -1.0;
    }
    void expiresAfterSilenceOfMoreThan3500ms()
    {
        QFETCH(QList<int>, heardAtMs);
        QFETCH(QList<double>, sweepsMs);
        QFETCH(double, lostAtSweepMs);

        DeviceTable table;
        double lostAt = -1;
        qsizetype heard = 0;
        for (const double sweep : sweepsMs) {
            while (heard < heardAtMs.size() && heardAtMs[heard] <= sweep) {
                table.record(peer("pc", "10.0.0.5"), QDateTime::currentDateTime(),
                             start + std::chrono::milliseconds(heardAtMs[heard++]));
            }
            const auto now = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double, std::milli>(sweep));
            const QList<DiscoveredDevice> lost = table.takeExpired(now);
            if (!lost.isEmpty()) {
                QCOMPARE(lostAt, -1.0);
                QCOMPARE(lost.size(), qsizetype(1));
                QCOMPARE(lost.first().name, QStringLiteral("pc"));
                QCOMPARE(lost.first().ip, QStringLiteral("10.0.0.5"));
                lostAt = sweep;
            }
        }
        QCOMPARE(lostAt, lostAtSweepMs);
        QCOMPARE(table.size(), qsizetype(lostAtSweepMs < 0 ? 1 : 0));
    }

    void oneEntryPerNameAndAddress()
    {
        DeviceTable table;
        const QDateTime first = QDateTime::currentDateTime();
        table.record(peer("pc", "10.0.0.5"), first, start);
        table.record(peer("pc", "192.168.1.5"), first, start);
        table.record(peer("laptop", "10.0.0.5"), first, start);
        const QDateTime later = first.addSecs(1);
        table.record(peer("pc", "10.0.0.5"), later, start + 1s);
        QCOMPARE(table.size(), qsizetype(3));

        const QList<DiscoveredDevice> devices = table.devices();
        const auto replaced = std::find_if(devices.begin(), devices.end(), [](const auto &device) {
            return device.name == QLatin1String("pc") && device.ip == QLatin1String("10.0.0.5");
        });
        QVERIFY(replaced != devices.end());
        QCOMPARE(replaced->lastSeen, later);

        // The replaced entry counts from its latest sighting; the others are lost.
        const QList<DiscoveredDevice> lost = table.takeExpired(start + 4000ms);
        QCOMPARE(lost.size(), qsizetype(2));
        QCOMPARE(table.size(), qsizetype(1));
    }

    void holdsAtMostMaxDevices()
    {
        DeviceTable table;
        const QDateTime now = QDateTime::currentDateTime();
        for (int i = 0; i < DeviceTable::maxDevices; ++i) {
            QVERIFY(table.record({QStringLiteral("pc%1").arg(i), QStringLiteral("10.0.0.1")}, now,
                                 start));
        }
        // Full: a new peer is dropped, a known one is still refreshed.
        QVERIFY(!table.record(peer("newcomer", "10.0.0.2"), now, start + 3s));
        QVERIFY(table.record(peer("pc0", "10.0.0.1"), now, start + 3s));
        QCOMPARE(table.size(), DeviceTable::maxDevices);
        QCOMPARE(table.takeExpired(start + 4s).size(), DeviceTable::maxDevices - 1);
        QVERIFY(table.record(peer("newcomer", "10.0.0.2"), now, start + 4s));
        QCOMPARE(table.size(), qsizetype(2));
    }

    void clearForgetsEverything()
    {
        DeviceTable table;
        table.record(peer("pc", "10.0.0.5"), QDateTime::currentDateTime(), start);
        table.clear();
        QCOMPARE(table.size(), qsizetype(0));
        QVERIFY(table.takeExpired(start + 1h).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDeviceTable)
#include "tst_device_table.moc"
