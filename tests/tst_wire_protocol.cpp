/*
 * Pins the byte layout and text formats of the wire protocol against literal values, so a change
 * that would alter what a peer receives fails here. Integers are checked in both directions, while
 * the sender header is built and parsed in separate tests with their own expected values. The
 * parsing rows also fix how incomplete or odd headers are read. The remaining tests cover taking a
 * file name from a path and refusing malformed UTF-8.
 */
#include "wire_protocol.h"

#include <QTest>

using namespace WireProtocol;

class TestWireProtocol : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void workedExampleBytes()
    {
        // The last four bytes before the text, 00000002, are the length of "pc", whose bytes are
        // 70 63. QByteArray::fromHex skips the space, which is there only for reading.
        const QByteArray first = QByteArray::fromHex("7FFFFFFF000000010000000270 63");
        QCOMPARE(buildFirstFlight(buildSenderHeader(QStringLiteral("pc"), {})), first);
        // The name comes first with a 4-byte length of 5, then the number 3 takes eight bytes,
        // unlike the 4-byte length.
        QCOMPARE(buildFileDescriptor(QStringLiteral("a.txt"), 3),
                 QByteArray::fromHex("00000005612E747874 0000000000000003"));
    }

    void integersAreBigEndianAndSigned_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("value");
        QTest::newRow("marker") << QByteArray::fromHex("7FFFFFFF") << qint64(2147483647);
        QTest::newRow("one") << QByteArray::fromHex("00000001") << qint64(1);
        QTest::newRow("negative") << QByteArray::fromHex("FFFFFFFF") << qint64(-1);
        // 1025 is 4 * 256 + 1, so its last two bytes differ and a swapped byte order would show.
        QTest::newRow("1025") << QByteArray::fromHex("00000401") << qint64(1025);
        // This is 2 to the power of 32, the first value that would be lost if the upper four bytes
        // were dropped.
        QTest::newRow("size 8 bytes")
            << QByteArray::fromHex("0000000100000000") << qint64(4294967296);
        QTest::newRow("size negative") << QByteArray::fromHex("FFFFFFFFFFFFFFFE") << qint64(-2);
    }
    void integersAreBigEndianAndSigned()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, value);
        // The row's byte count picks the width, so a 4-byte row must hold a value that fits in
        // qint32 or the cast below would change it.
        if (bytes.size() == 4) {
            QCOMPARE(decodeInt32(bytes), value);
            QCOMPARE(encodeInt32(static_cast<qint32>(value)), bytes);
        } else {
            QCOMPARE(decodeInt64(bytes), value);
            QCOMPARE(encodeInt64(value), bytes);
        }
    }

    void senderHeaderBuild()
    {
        // A default batch adds nothing to the name. In the next check the initialiser gives the
        // count before the index, so 3, 2 becomes C:3 and I:2.
        QCOMPARE(buildSenderHeader(QStringLiteral("studio"), {}), QStringLiteral("studio"));
        QCOMPARE(buildSenderHeader(QStringLiteral("studio"), {QStringLiteral("42-0"), 3, 2}),
                 QStringLiteral("studio|B:42-0|C:3|I:2"));
    }

    void senderHeaderParse_data()
    {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("batchId");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::newRow("name only") << "studio"
                                   << "studio"
                                   << "" << 1 << 1;
        QTest::newRow("full") << "studio|B:42-0|C:3|I:2"
                              << "studio"
                              << "42-0" << 3 << 2;
        QTest::newRow("batch only") << "studio|B:x"
                                    << "studio"
                                    << "x" << 1 << 1;
        // An unreadable count falls back to 1 without spoiling the rest: the index after it is
        // still read as 2.
        QTest::newRow("count not a number") << "studio|B:x|C:abc|I:2"
                                            << "studio"
                                            << "x" << 1 << 2;
        // Without a B: piece the whole text is the name, pipes included, and even the well-formed
        // C:3 is not read as a count.
        QTest::newRow("pipe without batch") << "a|b|C:3"
                                            << "a|b|C:3"
                                            << "" << 1 << 1;
        // The index is not limited by the count: 5 is kept although the count stays at its default
        // of 1.
        QTest::newRow("later key wins") << "pc|B:1|B:2|I:4|I:5"
                                        << "pc"
                                        << "2" << 1 << 5;
        QTest::newRow("unknown pieces ignored") << "pc|X:9|B:b|zz"
                                                << "pc"
                                                << "b" << 1 << 1;
        QTest::newRow("empty name") << "|B:b|C:2"
                                    << ""
                                    << "b" << 2 << 1;
    }
    void senderHeaderParse()
    {
        QFETCH(QString, header);
        const SenderHeader parsed = parseSenderHeader(header);
        // QTEST compares with the named column of the current row, so the column's type must match
        // the field's type exactly.
        QTEST(parsed.senderName, "name");
        QTEST(parsed.batch.batchId, "batchId");
        QTEST(parsed.batch.batchCount, "count");
        QTEST(parsed.batch.currentIndex, "index");
    }

    void fileNameFromPathSplitsBothSeparators()
    {
        // Both separators count on every platform, since a path may come from another system than
        // the one running.
        QCOMPARE(fileNameFromPath(QStringLiteral("C:\\Users\\a\\photo.jpg")),
                 QStringLiteral("photo.jpg"));
        QCOMPARE(fileNameFromPath(QStringLiteral("/home/a/notes.txt")),
                 QStringLiteral("notes.txt"));
        QCOMPARE(fileNameFromPath(QStringLiteral("plain")), QStringLiteral("plain"));
    }

    void strictUtf8()
    {
        QCOMPARE(decodeUtf8(QByteArray("caf\xc3\xa9")),
                 std::optional<QString>(QStringLiteral("café")));
        // The byte c3 opens a two-byte sequence, but 28 is no continuation byte; ff can't occur in
        // UTF-8 at all. Both must give no value rather than replacement characters.
        QVERIFY(!decodeUtf8(QByteArray("\xc3\x28")).has_value());
        QVERIFY(!decodeUtf8(QByteArray("\xff")).has_value());
        // Empty input is valid text, so the result holds an empty string and stays distinct from a
        // failed decode.
        QCOMPARE(decodeUtf8(QByteArray()), std::optional<QString>(QString()));
    }
};

QTEST_GUILESS_MAIN(TestWireProtocol)
#include "tst_wire_protocol.moc"
