/*
 * Checks how a transfer's outcome becomes a history row and how that row reads. HistoryRows builds
 * the entries and sorts error texts into results, HistoryNames turns results and directions into
 * words and back, and HistoryText words an entry in a given language. The tests work on values
 * alone, with no record file and no model.
 */
#include "history_rows.h"
#include "history_text.h"

#include <QTest>

// Lets the test table carry this enum through QVariant. The macro has to stand outside any
// namespace, after the type is declared.
Q_DECLARE_METATYPE(HistoryEntry::Result)

class TestHistoryRows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The sender's own error texts, as the engine words them.
    void sendResults_data()
    {
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<HistoryEntry::Result>("result");
        using R = HistoryEntry::Result;
        // No error text and no cancel means the file went through.
        QTest::newRow("sent") << "" << false << R::completed;
        QTest::newRow("refused")
            << "Exception: Connection request was rejected by the target device." << false
            << R::refused;
        QTest::newRow("busy") << "Exception: Target device is busy connected to another device."
                              << false << R::busy;
        // The flag is false here: the wording alone has to give cancelled.
        QTest::newRow("cancelled while connecting")
            << "Exception: Send cancelled before the connection was made" << false
            << R::cancelled;
        // The flag outranks the text, which speaks of nothing but a broken pipe.
        QTest::newRow("cancelled while sending") << "SocketException: Broken pipe" << true
                                                 << R::cancelled;
        QTest::newRow("no answer")
            << "Exception: Connection timed out: no answer to the request within 45 seconds"
            << false << R::timedOut;
        QTest::newRow("no confirmation")
            << "TimeoutException: save confirmation timeout after 60 seconds" << false
            << R::timedOut;
        QTest::newRow("no room")
            << "Exception: The receiver does not have enough free space for this file." << false
            << R::failed;
        // The word "refused" is the network's here, not the peer's answer, so matching on it alone
        // would wrongly give R::refused.
        QTest::newRow("unreachable") << "SocketException: Connection refused" << false
                                     << R::failed;
    }
    void sendResults()
    {
        QFETCH(QString, error);
        QFETCH(bool, cancelled);
        QFETCH(HistoryEntry::Result, result);
        // The address comes before the name here, while request and receiveFailed take the name
        // first; both are strings, so a swap would compile.
        const HistoryEntry row = HistoryRows::sent(QStringLiteral("/home/u/a b.pdf"),
                                                   QStringLiteral("10.0.0.2"),
                                                   QStringLiteral("studio"),
                                                   {QStringLiteral("5-0"), 2, 1}, 10, error,
                                                   cancelled);
        QCOMPARE(row.result, result);
        // The text is kept whole beside the result drawn from it.
        QCOMPARE(row.error, error);
        QCOMPARE(row.direction, HistoryEntry::Direction::sent);
        QCOMPARE(row.fileName, QStringLiteral("a b.pdf"));
        QCOMPARE(row.path, QStringLiteral("/home/u/a b.pdf"));
        QVERIFY(!row.isRequest());
    }

    void namesRoundTrip()
    {
        for (const auto result :
             {HistoryEntry::Result::completed, HistoryEntry::Result::failed,
              HistoryEntry::Result::cancelled, HistoryEntry::Result::refused,
              HistoryEntry::Result::timedOut, HistoryEntry::Result::busy,
              HistoryEntry::Result::ended}) {
            QCOMPARE(HistoryNames::resultNamed(HistoryNames::result(result)), result);
        }
        // The round trip would pass with any spelling, so one is pinned.
        QCOMPARE(HistoryNames::result(HistoryEntry::Result::timedOut), QStringLiteral("timed_out"));
        // An unknown word gives no value rather than a default result.
        QVERIFY(!HistoryNames::resultNamed(QStringLiteral("exploded")));
        QCOMPARE(HistoryNames::directionNamed(QStringLiteral("sent")),
                 HistoryEntry::Direction::sent);
    }

    // What the sheet and the tool say; a peer's name is plain text with its controls shown.
    void texts()
    {
        // 14:05 is local time, stored as UTC. The lines below show 14:05 again, so the text
        // converts back to local time and the test holds in any zone.
        const QDateTime time = QDateTime(QDate(2026, 12, 18), QTime(14, 5)).toUTC();
        HistoryEntry missed = HistoryRows::request(QStringLiteral("ann\u202Eexe"),
                                                   QStringLiteral("10.0.0.9"), {},
                                                   HistoryEntry::Result::timedOut);
        missed.time = time;
        QVERIFY(missed.isRequest());
        QCOMPARE(HistoryText::requestLine(AppLanguage::enUS, missed),
                 QStringLiteral("Missed request from ann\\u202Eexe · 10.0.0.9 · 2026-12-18 14:05"));
        missed.result = HistoryEntry::Result::refused;
        QVERIFY(HistoryText::requestLine(AppLanguage::enUS, missed).startsWith(u"Refused request"));

        // Without a peer name the address stands alone, with no separator before it.
        const HistoryEntry sent = HistoryRows::sent(QStringLiteral("/a.txt"),
                                                    QStringLiteral("10.0.0.2"), {}, {}, 1, {},
                                                    false);
        QCOMPARE(HistoryText::batchLine(AppLanguage::enUS, sent),
                 QStringLiteral("Sent to 10.0.0.2"));
        const HistoryEntry failed = HistoryRows::receiveFailed(
            QStringLiteral("studio"), QStringLiteral("10.0.0.3"), {}, QStringLiteral("x.bin"), 5,
            QStringLiteral("EOFException: Unexpected EOF"), false);
        // The batch line names direction and peer even when the file failed; the result is worded
        // apart.
        QCOMPARE(HistoryText::batchLine(AppLanguage::enUS, failed),
                 QStringLiteral("Received from studio · 10.0.0.3"));
        QVERIFY(HistoryText::result(AppLanguage::enUS, failed).startsWith(u"Failed: "));
        QCOMPARE(HistoryText::result(AppLanguage::de, sent), QStringLiteral("Abgeschlossen"));
        // A name of any length takes a bounded part of the line; the address and time stay.
        missed.peerName = QString(100'000, u'n');
        const QString line = HistoryText::requestLine(AppLanguage::enUS, missed);
        // On failure just the first 300 characters are printed, not a line that may hold the whole
        // name.
        QVERIFY2(line.size() < 200, qPrintable(line.left(300)));
        QVERIFY(line.endsWith(u"· 10.0.0.9 · 2026-12-18 14:05"));
    }
};

QTEST_GUILESS_MAIN(TestHistoryRows)
#include "tst_history_rows.moc"
