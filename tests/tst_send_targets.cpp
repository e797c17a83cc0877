/*
 * Checks two functions through Qt Test tables: one tells whether a text is a dotted IPv4 address,
 * the other turns a list of such texts into send targets or an error. Each _data slot fills rows,
 * and the slot of the same name runs once per row. The second table fixes that resolution is all
 * or nothing: one value that is not an address leaves no targets at all.
 */
#include "send_targets.h"

#include <QTest>

class TestSendTargets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ipv4Addresses_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isAddress");
        QTest::newRow("private") << "192.168.1.20" << true;
        QTest::newRow("all zero") << "0.0.0.0" << true;
        QTest::newRow("all 255") << "255.255.255.255" << true;
        QTest::newRow("loopback") << "127.0.0.1" << true;
        QTest::newRow("group above 255") << "256.1.1.1" << false;
        QTest::newRow("three digits above 255") << "999.1.1.1" << false;
        QTest::newRow("three groups") << "1.2.3" << false;
        QTest::newRow("five groups") << "1.2.3.4.5" << false;
        QTest::newRow("leading zero") << "010.0.0.1" << false;
        QTest::newRow("letters") << "a.b.c.d" << false;
        QTest::newRow("device name") << "studio" << false;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("leading space") << " 1.2.3.4" << false;
        QTest::newRow("trailing dot") << "1.2.3.4." << false;
        QTest::newRow("IPv6") << "::1" << false;
        QTest::newRow("single number") << "3232235796" << false;
    }
    void ipv4Addresses()
    {
        QFETCH(QString, text);
        QTEST(isIpv4Address(text), "isAddress");
    }

    void addressTargets_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("targetCount");
        QTest::addColumn<QString>("errorNames");
        QTest::newRow("one") << QStringList{"10.0.0.2"} << 1 << QString();
        QTest::newRow("kept in order, repeats too")
            << QStringList{"10.0.0.3", "10.0.0.2", "10.0.0.3"} << 3 << QString();
        QTest::newRow("a name") << QStringList{"10.0.0.2", "studio"} << 0 << "'studio'";
        QTest::newRow("a bad address") << QStringList{"1.2.3"} << 0 << "'1.2.3'";
    }
    void addressTargets()
    {
        QFETCH(QStringList, values);
        QFETCH(int, targetCount);
        QFETCH(QString, errorNames);
        const TargetResolution resolution = resolveAddressTargets(values);
        // A failed QCOMPARE leaves the slot, so the loop below cannot index past the end of
        // targets.
        QCOMPARE(resolution.targets.size(), targetCount);
        for (int i = 0; i < targetCount; ++i) {
            QCOMPARE(resolution.targets[i], (SendTarget{values[i], values[i]}));
        }
        QCOMPARE(resolution.error.isEmpty(), errorNames.isEmpty());
        if (!errorNames.isEmpty()) {
            QVERIFY2(resolution.error.contains(errorNames), qPrintable(resolution.error));
            QVERIFY(resolution.error.contains(QStringLiteral("not an IPv4 address")));
        }
    }
};

QTEST_GUILESS_MAIN(TestSendTargets)
#include "tst_send_targets.moc"
