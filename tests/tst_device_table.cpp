/*
 * Drives the table of heard devices through made-up timelines, without sockets or waiting: every
 * record() and takeExpired() call is given its time as an offset from one fixed start. record()
 * tells whether the name is now listed and which devices it pushed out, and takeExpired() hands
 * over those silent for too long. The larger cases are lists of steps, built by small helpers and
 * replayed in order by one test that mirrors the reported changes and compares them with the table
 * after each announcement. Steps must therefore be in order of time.
 */
#include "device_table.h"

#include <QSet>
#include <QTest>

using namespace std::chrono_literals;

namespace {

using Clock = DeviceTable::Clock;
// The clock's zero point. Only differences from it matter, so the results do not depend on how
// fast the test runs.
const Clock::time_point start{};

Presence::Announcement peer(const char *name, const char *address)
{
    return {QString::fromUtf8(name), QString::fromUtf8(address)};
}

// One step of a table's life: a name heard from an address, or (with no name) a sweep.
struct Step {
    // Empty means a sweep; the address is then unused.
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
    // The spacing of one millisecond gives the names a definite order of age, so a test can say
    // which ones are the oldest.
    Steps steps;
    for (int i = 0; i < count; ++i) {
        steps.append(heard(prefix + QString::number(i), address, fromMs + i));
    }
    return steps;
}

// One name from each of count addresses 10.1.x.y, all at fromMs.
Steps addresses(int count, int fromMs = 0)
{
    Steps steps;
    for (int i = 0; i < count; ++i) {
        steps.append(heard(QStringLiteral("host%1").arg(i),
                           QStringLiteral("10.1.%1.%2").arg(i / 250).arg(i % 250 + 1), fromMs));
    }
    return steps;
}

// The same "name|address" form is used for the expected entries in the test rows, so the two must
// change together.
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
        // Fractional, so that a sweep can fall between two whole milliseconds.
        QTest::addColumn<QList<double>>("sweepsMs");
        QTest::addColumn<double>("lostAtSweepMs"); // -1: never lost
        // At 3000 the silence is within the limit and at 4000 it is past it. The sweep at 5000
        // must not report the peer again.
        QTest::newRow("heard once, sweeps every second")
            << QList<int>{0} << QList<double>{1000, 2000, 3000, 4000, 5000} << 4000.0;
        QTest::newRow("exactly 3500 ms is kept")
            << QList<int>{0} << QList<double>{3500, 3501} << 3501.0;
        // The age is cut to whole milliseconds before it is compared, and 3500 is not more than
        // 3500.
        QTest::newRow("3500.9 ms counts as 3500") << QList<int>{0} << QList<double>{3500.9} << -1.0;
        // The second sighting restarts the count: at 6500 the silence is exactly 3500 ms and the
        // peer stays, at 7000 it is 4000 ms.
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
            // Announcements due by the time of the sweep go in first, also those of the same
            // moment: the one at 3000 is recorded before the sweep at 3000.
            while (heard < heardAtMs.size() && heardAtMs[heard] <= sweep) {
                table.record(peer("pc", "10.0.0.5"), QDateTime::currentDateTime(),
                             start + std::chrono::milliseconds(heardAtMs[heard++]));
            }
            // The cast has to be explicit, as chrono does not turn fractional milliseconds into
            // whole clock ticks by itself.
            const auto now = start + std::chrono::duration_cast<Clock::duration>(
                                         std::chrono::duration<double, std::milli>(sweep));
            const QList<DiscoveredDevice> lost = table.takeExpired(now);
            if (!lost.isEmpty()) {
                // Holds only for the first loss, because lostAt is set below; a peer reported lost
                // twice fails here.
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
        // Name and address together are the key, so this replaces the first entry, while the two
        // that share only one part with it stay: 3 entries, not 4.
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
        // At 4000 ms the two untouched entries have been silent for 4000 ms, the refreshed one for
        // only 3000 ms.
        QCOMPARE(lost.size(), qsizetype(2));
        QCOMPARE(table.size(), qsizetype(1));
    }

    // A full list of steady names takes no newcomer, and keeps refreshing its own.
    void holdsAtMostMaxDevices()
    {
        DeviceTable table;
        const QDateTime now = QDateTime::currentDateTime();
        // Two rounds, because names heard once get only a few places; the second round, a second
        // later, makes them steady and lets all of them in.
        for (const auto at : {start, start + 1s}) {
            for (int i = 0; i < DeviceTable::maxDevices; ++i) {
                // Two subnets, each at its share.
                table.record({QStringLiteral("pc%1").arg(i),
                              QStringLiteral("10.0.%1.%2").arg(i % 2).arg(i / 2 + 1)},
                             now, at);
            }
        }
        QCOMPARE(table.size(), DeviceTable::maxDevices);
        QVERIFY(!table.record(peer("newcomer", "10.9.0.2"), now, start + 3s).listed);
        // Now heard twice, a second apart, the newcomer is steady, yet it is still refused:
        // neither subnet holds more than its share, so neither has to give way.
        QVERIFY(!table.record(peer("newcomer", "10.9.0.2"), now, start + 4s).listed);
        QVERIFY(table.record(peer("pc0", "10.0.0.1"), now, start + 4s).listed);
        QCOMPARE(table.size(), DeviceTable::maxDevices);
        // All but pc0 were last heard at 1 s and have been silent for 4 s; pc0 was heard again at
        // 4 s and stays.
        QCOMPARE(table.takeExpired(start + 5s).size(), DeviceTable::maxDevices - 1);
        QVERIFY(table.record(peer("newcomer", "10.9.0.2"), now, start + 5s).listed);
        QCOMPARE(table.size(), qsizetype(2));
    }

    // What floods of forged announcements can and cannot do to the list.
    void boundsEachAddressAndTheWhole_data()
    {
        QTest::addColumn<Steps>("steps");
        // A negative size means that the number of entries left is not checked.
        QTest::addColumn<int>("size");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");

        const QString flooder = QStringLiteral("10.0.0.9");
        QTest::newRow("four names of one address are all listed")
            << names("pc", flooder, 4) << 4 << QStringList{"pc0|10.0.0.9", "pc3|10.0.0.9"}
            << QStringList{};
        QTest::newRow("a flood of 300 names keeps that address's newest four")
            << names("flood", flooder, 300) << 4
            << QStringList{"flood296|10.0.0.9", "flood297|10.0.0.9", "flood298|10.0.0.9",
                           "flood299|10.0.0.9"}
            << QStringList{"flood0|10.0.0.9", "flood295|10.0.0.9"};

        Steps during = names("flood", flooder, 300);
        // Placed at index 280 to keep the steps in order of time: it comes after flood279 and
        // before flood280, both of which were heard at their own number in milliseconds.
        during.insert(280, heard(QStringLiteral("receiver"), QStringLiteral("10.0.0.2"), 280));
        QTest::newRow("another address is listed while one address floods")
            << during << 5 << QStringList{"receiver|10.0.0.2", "flood299|10.0.0.9"}
            << QStringList{"flood0|10.0.0.9"};

        // The 16 places for names heard once go to host0 to host15. Unlike a flood from one
        // address, later ones do not push out earlier ones, so host16 is refused.
        QTest::newRow("names heard once: only a few are listed")
            << addresses(400) << int(DeviceTable::maxUnproven) << QStringList{"host0|10.1.0.1"}
            << QStringList{"host16|10.1.0.17"};
        // The first 256 fill the list; the later ones of the smaller subnet (10.1.1) then take
        // places of the larger one until each holds its share, and no further.
        QTest::newRow("steady names fill the list, then share it by subnet")
            << addresses(400) + addresses(400, 1000) << int(DeviceTable::maxDevices)
            << QStringList{"host255|10.1.1.6", "host377|10.1.1.128", "host249|10.1.0.250"}
            << QStringList{"host378|10.1.1.129"};
        // One subnet holds nearly the whole list with steady names: a steady name of another
        // subnet takes the place of that subnet's longest silent; the smaller subnet keeps all.
        Steps crowded = addresses(256) + addresses(256, 1000);
        // The first sighting does not get it into the full list; the second, a second later, makes
        // it steady.
        for (const int at : {1100, 2100}) {
            crowded.append(heard(QStringLiteral("other"), QStringLiteral("10.9.0.1"), at));
        }
        // One of the 250 in 10.1.0 goes, leaving 249 + 6 + 1 = 256. All of them were last heard at
        // 1000, so the tie falls on the first recorded, host0.
        QTest::newRow("a crowded subnet gives way to another")
            << crowded << int(DeviceTable::maxDevices)
            << QStringList{"other|10.9.0.1", "host250|10.1.1.1", "host255|10.1.1.6"}
            << QStringList{"host0|10.1.0.1"};

        // 500 forged addresses, 20 names each, 2000 a second; a real device starts at 3 s and
        // announces itself once a second from then on.
        Steps flood;
        // Two announcements a millisecond, 16000 in all. Each 500 of them run through the
        // addresses under one name, so a pair of name and address returns only after 500 * 20 =
        // 10000 announcements, or 5 s. That is longer than the 3500 ms of silence a name survives,
        // so no forged name becomes steady.
        for (int ms = 0, sent = 0; ms < 8000; ++ms) {
            for (; sent < 2 * (ms + 1); ++sent) {
                const int address = sent % 500;
                flood.append(heard(QStringLiteral("forged%1").arg(sent / 500 % 20),
                                   QStringLiteral("10.2.%1.%2").arg(address / 250).arg(
                                       address % 250 + 1),
                                   ms));
            }
            if (ms >= 3000 && ms % 1000 == 0) {
                flood.append(heard(QStringLiteral("real"), QStringLiteral("10.3.0.7"), ms));
            }
            // Sweeps at 999, 1999 and so on, just before the real device's next announcement, when
            // it has been silent for 999 ms.
            if (ms % 1000 == 999) {
                flood.append(sweep(ms));
            }
        }
        QTest::newRow("a real device listed during a flood of forged names stays listed")
            << flood << -1 << QStringList{"real|10.3.0.7"} << QStringList{};

        // pc is steady and keeps its place although it has been silent longest; the forged names,
        // each heard once, push out one another in the other three.
        QTest::newRow("forged names from a device's address do not push it out")
            << Steps{heard("pc", flooder, 0), heard("pc", flooder, 1000)} +
                   names("forged", flooder, 50, 1001)
            << 4 << QStringList{"pc|10.0.0.9", "forged49|10.0.0.9"}
            << QStringList{"forged0|10.0.0.9"};
        QTest::newRow("names heard at the same moment: the first recorded goes")
            << Steps{heard("a", flooder, 0), heard("b", flooder, 0), heard("c", flooder, 0),
                     heard("d", flooder, 0), heard("e", flooder, 0)}
            << 4 << QStringList{"b|10.0.0.9", "e|10.0.0.9"} << QStringList{"a|10.0.0.9"};
        // After the sweep the second round counts as a first hearing, so again only 16 of the 20
        // are listed. If the round at 0 still counted, all 20 would be steady.
        QTest::newRow("names that expired free their places")
            << addresses(20) + Steps{sweep(4000)} + addresses(20, 4000) << 16
            << QStringList{"host0|10.1.0.1"} << QStringList{"host19|10.1.0.20"};
    }
    void boundsEachAddressAndTheWhole()
    {
        QFETCH(Steps, steps);
        QFETCH(int, size);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);

        DeviceTable table;
        // The list as the screens see it: found and lost.
        QSet<QString> shown;
        for (const Step &step : std::as_const(steps)) {
            const auto at = start + std::chrono::milliseconds(step.atMs);
            if (step.name.isEmpty()) {
                for (const DiscoveredDevice &lost : table.takeExpired(at)) {
                    // remove() is false for an entry that was not shown, so a device reported lost
                    // without having been listed fails the test.
                    QVERIFY(shown.remove(keyOf(lost)));
                }
                continue;
            }
            const DeviceTable::Change change =
                table.record({step.name, step.address}, QDateTime::currentDateTime(), at);
            // Dropped entries leave first, so that the sizes match once the new one is added.
            for (const DiscoveredDevice &dropped : change.dropped) {
                QVERIFY(shown.remove(keyOf(dropped)));
            }
            // Also set when a listed name is merely refreshed; inserting its key again changes
            // nothing.
            if (change.listed) {
                shown.insert(keyOf(*change.listed));
            }
            // Never, not even for a moment, more than allowed.
            QVERIFY(table.size() <= DeviceTable::maxDevices);
            // Catches an entry that came or went without being reported in the change.
            QCOMPARE(shown.size(), table.size());
            QHash<QString, int> perAddress;
            for (const DiscoveredDevice &device : table.devices()) {
                QVERIFY2(++perAddress[device.ip] <= DeviceTable::maxNamesPerAddress,
                         qPrintable(device.ip));
            }
            // Once listed, the real device of the flood row never leaves.
            if (step.atMs > 4000 && step.address != QLatin1String("10.3.0.7")) {
                // The second half makes this pass in rows without the real device. Times after
                // 4000 only, as the forged steps at 4000 come before the real device's second
                // announcement. Sweeps skip this check, so a loss in one shows at the next
                // announcement.
                QVERIFY(shown.contains(QStringLiteral("real|10.3.0.7")) ||
                        !present.contains(QStringLiteral("real|10.3.0.7")));
            }
        }

        if (size >= 0) {
            QCOMPARE(table.size(), qsizetype(size));
        }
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
    }

    // The first announcement lists a device at once on a quiet network; during a flood of
    // names heard once, its second announcement does.
    void listedAtTheFirstOrSecondAnnouncement()
    {
        DeviceTable table;
        const QDateTime now = QDateTime::currentDateTime();
        QVERIFY(table.record(peer("quiet", "10.0.0.5"), now, start).listed);
        // A hundred addresses with one name each use up the few places for names heard once, so
        // the next new name has to prove itself.
        for (int i = 0; i < 100; ++i) {
            table.record({QStringLiteral("forged%1").arg(i), QStringLiteral("10.5.0.%1").arg(i + 1)},
                         now, start + 10ms);
        }
        QVERIFY(!table.record(peer("real", "10.0.0.6"), now, start + 20ms).listed);
        // A copy of the same announcement proves nothing.
        QVERIFY(!table.record(peer("real", "10.0.0.6"), now, start + 21ms).listed);
        // 980 ms after its first sighting, which is enough to count as a second announcement; the
        // copy 1 ms after it was not.
        const DeviceTable::Change second = table.record(peer("real", "10.0.0.6"), now, start + 1s);
        QVERIFY(second.listed);
        QCOMPARE(second.listed->name, QStringLiteral("real"));
    }

    // In a list full of steady names and names heard once, a steady newcomer takes the place
    // of the longest silent name heard once, which is reported gone.
    void steadyNewcomerPushesOutAnUnprovenName()
    {
        DeviceTable table;
        const QDateTime now = QDateTime::currentDateTime();
        for (const auto at : {start, start + 1s}) {
            // Leaves two places free, which the two names heard once then take, making the list
            // exactly full.
            for (int i = 0; i < DeviceTable::maxDevices - 2; ++i) {
                table.record({QStringLiteral("pc%1").arg(i),
                              QStringLiteral("10.0.%1.%2").arg(i % 2).arg(i / 2 + 1)},
                             now, at);
            }
        }
        table.record(peer("once", "10.7.0.1"), now, start + 1100ms);
        table.record(peer("twice", "10.7.0.2"), now, start + 1200ms);
        QCOMPARE(table.size(), DeviceTable::maxDevices);
        QVERIFY(!table.record(peer("newcomer", "10.8.0.1"), now, start + 1300ms).listed);
        // By now "once" has been silent for 1200 ms and "twice" for 1100 ms. The steady names were
        // last heard 1300 ms ago, longer than either, but a name heard once goes before any of
        // them.
        const DeviceTable::Change change =
            table.record(peer("newcomer", "10.8.0.1"), now, start + 2300ms);
        QVERIFY(change.listed);
        QCOMPARE(change.dropped.size(), qsizetype(1));
        QCOMPARE(change.dropped.first().name, QStringLiteral("once"));
        QCOMPARE(table.size(), DeviceTable::maxDevices);
    }

    void clearForgetsEverything()
    {
        DeviceTable table;
        table.record(peer("pc", "10.0.0.5"), QDateTime::currentDateTime(), start);
        table.clear();
        QCOMPARE(table.size(), qsizetype(0));
        // Cleared devices are not reported as lost later, however much time has passed.
        QVERIFY(table.takeExpired(start + 1h).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestDeviceTable)
#include "tst_device_table.moc"
