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

// One step of a table's life: a name heard from an address, or (with no name) a sweep.
struct Step {
    QString name;
    QString address;
    int atMs = 0;
};
using Steps = QList<Step>;

Step heard(const QString &name, const QString &address, int atMs)
{
    return {name, address, atMs};
}
Step sweep(int atMs)
{
    return {{}, {}, atMs};
}

// count names from one address, one a millisecond from fromMs: "<prefix>0", "<prefix>1", ...
Steps names(const QString &prefix, const QString &address, int count, int fromMs = 0)
{
    Steps steps;
    for (int i = 0; i < count; ++i) {
        steps.append(heard(prefix + QString::number(i), address, fromMs + i));
    }
    return steps;
}

// One name from each of count addresses 10.1.x.y.
Steps addresses(int count, int fromMs = 0)
{
    Steps steps;
    for (int i = 0; i < count; ++i) {
        steps.append(heard(QStringLiteral("host%1").arg(i),
                           QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1), fromMs));
    }
    return steps;
}

QString keyOf(const DiscoveredDevice &device)
{
    return device.name + QLatin1Char('|') + device.ip;
}

} // namespace

Q_DECLARE_METATYPE(Steps)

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
            QVERIFY(table.record({QStringLiteral("pc%1").arg(i),
                                  QStringLiteral("10.0.%1.%2").arg(i / 250).arg(i % 250 + 1)},
                                 now, start));
        }
        // Full: a new peer is dropped, a known one is still refreshed.
        QVERIFY(!table.record(peer("newcomer", "10.9.0.2"), now, start + 3s));
        QVERIFY(table.record(peer("pc0", "10.0.0.1"), now, start + 3s));
        QCOMPARE(table.size(), DeviceTable::maxDevices);
        QCOMPARE(table.takeExpired(start + 4s).size(), DeviceTable::maxDevices - 1);
        QVERIFY(table.record(peer("newcomer", "10.9.0.2"), now, start + 4s));
        QCOMPARE(table.size(), qsizetype(2));
    }

    // Fairness: however many names one address announces, it holds at most four places, and the
    // table's bound still holds over all addresses.
    void boundsEachAddressAndTheWhole_data()
    {
        QTest::addColumn<Steps>("steps");
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        QTest::addColumn<int>("refused");

        const QString flooder = QStringLiteral("10.0.0.9");
        QTest::newRow("four names of one address are all kept")
            << names("pc", flooder, 4) << 4 << QStringList{"pc0|10.0.0.9", "pc3|10.0.0.9"}
            << QStringList{} << 0;
        QTest::newRow("a flood of 300 names keeps that address's newest four")
            << names("flood", flooder, 300) << 4
            << QStringList{"flood296|10.0.0.9", "flood297|10.0.0.9", "flood298|10.0.0.9",
                           "flood299|10.0.0.9"}
            << QStringList{"flood0|10.0.0.9", "flood295|10.0.0.9"} << 0;

        Steps during = names("flood", flooder, 300);
        // Later than a flood would need to fill the whole table on its own.
        during.insert(280, heard(QStringLiteral("receiver"), QStringLiteral("10.0.0.2"), 280));
        QTest::newRow("another address is recorded while a flood runs")
            << during << 5 << QStringList{"receiver|10.0.0.2", "flood299|10.0.0.9"}
            << QStringList{"flood0|10.0.0.9"} << 0;

        QTest::newRow("the bound holds across many addresses")
            << addresses(400) << 256 << QStringList{"host255|10.1.1.6"}
            << QStringList{"host256|10.1.1.7", "host399|10.1.1.150"} << 144;

        QTest::newRow("replacement takes the longest silent, not the first heard")
            << Steps{heard("a", flooder, 0), heard("b", flooder, 1), heard("c", flooder, 2),
                     heard("d", flooder, 3), heard("a", flooder, 4), heard("e", flooder, 5)}
            << 4 << QStringList{"a|10.0.0.9", "c|10.0.0.9", "d|10.0.0.9", "e|10.0.0.9"}
            << QStringList{"b|10.0.0.9"} << 0;
        QTest::newRow("names heard at the same moment: the first recorded goes")
            << Steps{heard("a", flooder, 0), heard("b", flooder, 0), heard("c", flooder, 0),
                     heard("d", flooder, 0), heard("e", flooder, 0)}
            << 4 << QStringList{"b|10.0.0.9", "e|10.0.0.9"} << QStringList{"a|10.0.0.9"} << 0;
        QTest::newRow("a known name heard again takes no other's place")
            << names("pc", flooder, 4) + Steps{heard("pc0", flooder, 10), heard("pc3", flooder, 11)}
            << 4 << QStringList{"pc0|10.0.0.9", "pc1|10.0.0.9", "pc2|10.0.0.9", "pc3|10.0.0.9"}
            << QStringList{} << 0;
        QTest::newRow("a full table: a known address may rename, a new one waits")
            << addresses(256) +
                   Steps{heard("renamed", "10.1.0.1", 5), heard("newcomer", "10.9.9.9", 5)}
            << 256 << QStringList{"renamed|10.1.0.1", "host1|10.1.0.2"}
            << QStringList{"host0|10.1.0.1", "newcomer|10.9.9.9"} << 1;
        QTest::newRow("names that expired free their address's places")
            << names("old", flooder, 4) + Steps{sweep(4000)} + names("new", flooder, 4, 4000) << 4
            << QStringList{"new0|10.0.0.9", "new3|10.0.0.9"} << QStringList{"old3|10.0.0.9"} << 0;
    }
    void boundsEachAddressAndTheWhole()
    {
        QFETCH(Steps, steps);
        QFETCH(int, size);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        QFETCH(int, refused);

        DeviceTable table;
        int refusals = 0;
        for (const Step &step : std::as_const(steps)) {
            const auto at = start + std::chrono::milliseconds(step.atMs);
            if (step.name.isEmpty()) {
                table.takeExpired(at);
                continue;
            }
            if (!table.record({step.name, step.address}, QDateTime::currentDateTime(), at)) {
                ++refusals;
            }
            // Never, not even for a moment, more than allowed.
            QVERIFY(table.size() <= DeviceTable::maxDevices);
            QHash<QString, int> perAddress;
            for (const DiscoveredDevice &device : table.devices()) {
                QVERIFY2(++perAddress[device.ip] <= DeviceTable::maxNamesPerAddress,
                         qPrintable(device.ip));
            }
        }

        QCOMPARE(table.size(), qsizetype(size));
        QStringList keys;
        for (const DiscoveredDevice &device : table.devices()) {
            keys.append(keyOf(device));
        }
        for (const QString &key : std::as_const(present)) {
            QVERIFY2(keys.contains(key), qPrintable(key));
        }
        for (const QString &key : std::as_const(absent)) {
            QVERIFY2(!keys.contains(key), qPrintable(key));
        }
        QCOMPARE(refusals, refused);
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
