/*
 * Pins the exact text of formatBytes and formatSpeed. Each _data slot fills a table, and Qt Test
 * runs the slot of the same name once per row. Many rows sit on edges: unit borders, half-way
 * roundings and inputs outside the useful range.
 */
#include "formatters.h"

#include <QTest>

#include <limits>

class TestFormatters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void formatBytesWrites_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("written");
        constexpr qint64 kib = 1024;
        constexpr qint64 tib = kib * kib * kib * kib;
        QTest::newRow("zero") << qint64(0) << "0 B";
        QTest::newRow("negative") << qint64(-1) << "0 B";
        QTest::newRow("most negative") << std::numeric_limits<qint64>::min() << "0 B";
        QTest::newRow("one") << qint64(1) << "1.0 B";
        QTest::newRow("512 keeps its decimal") << qint64(512) << "512.0 B";
        QTest::newRow("1023") << qint64(1023) << "1023.0 B";
        QTest::newRow("1024") << qint64(1024) << "1.0 KB";
        // 1280 / 1024 is exactly 1.25, so this row fixes that a tie goes up and not to the even
        // digit, which would give 1.2.
        QTest::newRow("1280 half-way goes up") << qint64(1280) << "1.3 KB";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        QTest::newRow("3840") << qint64(3840) << "3.8 KB";
        QTest::newRow("1279 just under half-way") << qint64(1279) << "1.2 KB";
        QTest::newRow("1075 just under 1.05") << qint64(1075) << "1.0 KB";
        QTest::newRow("1076 just over 1.05") << qint64(1076) << "1.1 KB";
        // The unit is chosen before rounding: 1023.999 stays in KB and prints as 1024.0 instead of
        // moving on to 1.0 MB.
        QTest::newRow("1048575 rounds to 1024.0 KB") << qint64(1048575) << "1024.0 KB";
        QTest::newRow("1048576") << qint64(1048576) << "1.0 MB";
        QTest::newRow("2.5 MiB") << qint64(2621440) << "2.5 MB";
        QTest::newRow("1 GiB") << kib * kib * kib << "1.0 GB";
        QTest::newRow("4.75 GiB half-way") << qint64(5100273664) << "4.8 GB";
        QTest::newRow("1 TiB") << tib << "1.0 TB";
        QTest::newRow("1.25 TiB half-way") << tib * 5 / 4 << "1.3 TB";
        QTest::newRow("1 PiB") << tib * kib << "1.0 PB";
        // In a double the logarithm of 2^50 - 1 cannot be told from that of 2^50, so the unit is
        // already PB; comparing integers would give 1024.0 TB.
        QTest::newRow("just under 1 PiB, index from logarithms") << tib * kib - 1 << "1.0 PB";
        QTest::newRow("1.5 PiB") << tib * kib * 3 / 2 << "1.5 PB";
        QTest::newRow("1 EiB") << tib * kib * kib << "1.0 EB";
        // 2^63 - 1 over 2^60 is just under 8.
        QTest::newRow("largest count") << std::numeric_limits<qint64>::max() << "8.0 EB";
    }
    void formatBytesWrites()
    {
        QFETCH(qint64, bytes);
        QFETCH(QString, written);
        QCOMPARE(formatBytes(bytes), written);
    }

    void formatSpeedWrites_data()
    {
        QTest::addColumn<double>("bytesPerSecond");
        QTest::addColumn<QString>("written");
        QTest::newRow("zero") << 0.0 << "0 B/s";
        QTest::newRow("negative") << -5.0 << "0 B/s";
        // The fraction is cut before formatting, so 0.4 becomes a count of 0, which prints without
        // a decimal.
        QTest::newRow("below one") << 0.4 << "0 B/s";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "0 B/s";
        QTest::newRow("1.9 cut toward zero") << 1.9 << "1.0 B/s";
        QTest::newRow("1023.99") << 1023.99 << "1023.0 B/s";
        QTest::newRow("1536.7") << 1536.7 << "1.5 KB/s";
        QTest::newRow("10 MiB per second") << 10.0 * 1048576 << "10.0 MB/s";
        // Converting a double this large to qint64 is undefined in C++, so it has to be capped
        // first; the cap prints as the largest count does.
        QTest::newRow("beyond the largest count") << 1e300 << "8.0 EB/s";
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << "8.0 EB/s";
    }
    void formatSpeedWrites()
    {
        QFETCH(double, bytesPerSecond);
        QFETCH(QString, written);
        QCOMPARE(formatSpeed(bytesPerSecond), written);
    }
};

QTEST_GUILESS_MAIN(TestFormatters)
#include "tst_formatters.moc"
