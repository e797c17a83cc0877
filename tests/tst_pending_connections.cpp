/*
 * Drives the table of pending connections through its two limits: one per address, which refuses
 * the newcomer, and one for the whole table, which admits the newcomer and evicts the oldest
 * entry. Entries are known by id, and release takes the id, not the address. A last test checks
 * how the whole-table bound follows from the number of descriptors.
 */
#include "pending_connections.h"

#include <QTest>

class TestPendingConnections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onePerAddressBoundHoldsAFloodBack()
    {
        PendingConnections pending;
        quint64 id = 1;
        for (int i = 0; i < PendingConnections::maxPerAddress; ++i) {
            QVERIFY(pending.admit(id++, 1).admitted);
        }
        QVERIFY(!pending.admit(id++, 1).admitted);
        // Another address is not held back by the first one's flood.
        QVERIFY(pending.admit(id++, 2).admitted);
        // Id 1 was the first admitted for address 1, so its release opens one place there. The
        // total is then maxPerAddress entries of address 1 plus one of address 2.
        pending.release(1);
        QVERIFY(pending.admit(id++, 1).admitted);
        QCOMPARE(pending.total(), PendingConnections::maxPerAddress + 1);
    }

    void fullTableDropsItsOldest()
    {
        PendingConnections pending(3);
        QCOMPARE(pending.admit(1, 10).evicted, std::nullopt);
        QCOMPARE(pending.admit(2, 11).evicted, std::nullopt);
        QCOMPARE(pending.admit(3, 12).evicted, std::nullopt);
        const PendingConnections::Admission fourth = pending.admit(4, 13);
        QVERIFY(fourth.admitted);
        QCOMPARE(fourth.evicted, std::optional<quint64>(1));
        pending.release(2);
        // After release(2) the table holds 3 and 4; id 5 fills it, and id 6 pushes out 3, now the
        // oldest.
        QCOMPARE(pending.admit(5, 14).evicted, std::nullopt);
        QCOMPARE(pending.admit(6, 15).evicted, std::optional<quint64>(3));
        QCOMPARE(pending.total(), 3);
        // The dropped one's own end later changes nothing.
        pending.release(1);
        QCOMPARE(pending.total(), 3);
    }

    void totalBoundLeavesDescriptorsFree_data()
    {
        QTest::addColumn<qint64>("descriptors");
        QTest::addColumn<int>("bound");
        QTest::newRow("unknown") << qint64(-1) << 64;
        QTest::newRow("very few") << qint64(20) << 1;
        QTest::newRow("few") << qint64(48) << 8;
        QTest::newRow("usual soft limit") << qint64(1024) << 64;
        QTest::newRow("many") << qint64(1048576) << 64;
    }
    void totalBoundLeavesDescriptorsFree()
    {
        QFETCH(qint64, descriptors);
        QFETCH(int, bound);
        QCOMPARE(PendingConnections::totalBoundFor(descriptors), bound);
    }
};

QTEST_GUILESS_MAIN(TestPendingConnections)
#include "tst_pending_connections.moc"
