/*
 * Checks the one-line text made from a transfer event: the status, then the name, size, progress,
 * speed, message and batch as far as the event has them. One table covers formatting and language,
 * the other the escaping of characters that would change how a terminal shows the line. The rows
 * set only the fields they need, so they also show which parts vanish when a field keeps its
 * default.
 */
#include "event_output.h"

#include <QTest>

class TestEventReadableLine : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readableLine_data()
    {
        QTest::addColumn<TransferEvent>("event");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("line");
        const auto en = AppLanguage::enUS;
        // Sizes go up in steps of 1024: 1536 / 1024 gives 1.5 KB. The batch part appears because a
        // batch id is set.
        QTest::newRow("size formatted")
            << TransferEvent{.status = TransferStatus::completed,
                             .fileName = "a.txt",
                             .fileSize = 1536,
                             .batchId = "42-0",
                             .batchCount = 2}
            << en << "completed a.txt (1.5 KB) [batch 42-0, file 1 of 2]";
        // Progress is a fraction, so 0.5 prints as 50.0%. The speed is in bytes per second: 1536.7
        // / 1024 rounds to 1.5 KB/s.
        QTest::newRow("progress and speed formatted")
            << TransferEvent{.status = TransferStatus::transferring,
                             .progress = 0.5,
                             .speed = 1536.7,
                             .fileName = "big.iso",
                             .fileSize = 1048576}
            << en << "transferring big.iso (1.0 MB) 50.0% 1.5 KB/s";
        // An unset speed is left out, while a progress of zero still prints, and even single bytes
        // keep one decimal.
        QTest::newRow("no speed yet")
            << TransferEvent{.status = TransferStatus::transferring, .fileName = "x", .fileSize = 1}
            << en << "transferring x (1.0 B) 0.0%";
        // The message becomes a German sentence, but the leading status word stays the same in
        // each language.
        QTest::newRow("error as a sentence in the language")
            << TransferEvent{.status = TransferStatus::error,
                             .fileName = "a.txt",
                             .message = "Connection refused (os error 111)"}
            << AppLanguage::de
            << "error a.txt: Verbindung abgelehnt. Stellen Sie sicher, dass der Empfänger auf "
               "dem Empfangsbildschirm bereit ist.";
        // Without a name the colon follows the status directly, and an empty message still gives a
        // sentence.
        QTest::newRow("error without text") << TransferEvent{.status = TransferStatus::error} << en
                                            << "error: An unknown transfer error occurred.";
        QTest::newRow("error text no row knows")
            << TransferEvent{.status = TransferStatus::error, .message = "Exception: Disk FULL"}
            << AppLanguage::fr << "error: Exception: Disk FULL";
        // A stopped server's message is treated as failure text too, not just that of the error
        // status.
        QTest::newRow("stopped server's failure")
            << TransferEvent{.status = TransferStatus::serverStopped,
                             .message = "Network is unreachable"}
            << en << "serverStopped: Network unreachable. Check your Wi-Fi network settings.";
        // This message is a marker and no failure text, so it must pass through even when the
        // language is German.
        QTest::newRow("markers stay as they are")
            << TransferEvent{.status = TransferStatus::connecting,
                             .direction = TransferDirection::receive,
                             .fileName = "studio",
                             .message = "CONNECT_REQUEST"}
            << AppLanguage::de << "connecting studio: CONNECT_REQUEST";
    }
    void networkTextIsShownEscaped_data()
    {
        QTest::addColumn<TransferEvent>("event");
        QTest::addColumn<QString>("line");
        // Left raw, the line feed would start a second line that reads like a completed transfer.
        QTest::newRow("forged line in a sender name")
            << TransferEvent{.status = TransferStatus::connecting,
                             .fileName = "pc\ncompleted /home/a/x.txt",
                             .message = "CONNECT_REQUEST"}
            << "connecting pc\\x0Acompleted /home/a/x.txt: CONNECT_REQUEST";
        // Only the control characters are replaced; the printable rest, such as [2J, stays and is
        // harmless without its escape character.
        QTest::newRow("terminal escape in a batch id")
            << TransferEvent{.status = TransferStatus::completed,
                             .fileName = "a",
                             .batchId = "\x1b[2J\x1b]0;owned\x07"}
            << "completed a [batch \\x1B[2J\\x1B]0;owned\\x07, file 1 of 1]";
        QTest::newRow("C1 and DEL in a device name")
            << TransferEvent{.status = TransferStatus::deviceDiscovered,
                             .fileName = QStringLiteral("a\u009bb\u007fc"),
                             .message = "10.0.0.5"}
            << "deviceDiscovered a\\x9Bb\\x7Fc: 10.0.0.5";
        // The override reverses what follows on screen, so txt.exe would look like exe.txt. Name
        // and message both need escaping.
        QTest::newRow("bidirectional override in a stored path")
            << TransferEvent{.status = TransferStatus::completed,
                             .fileName = QStringLiteral("invoice\u202etxt.exe"),
                             .message = QStringLiteral("/in/invoice\u2066txt.exe")}
            << "completed invoice\\u202Etxt.exe: /in/invoice\\u2066txt.exe";
        // U+2028 lies outside the control ranges, so a test for control characters alone would
        // miss it.
        QTest::newRow("line separator in a file name")
            << TransferEvent{.status = TransferStatus::completed,
                             .fileName = QStringLiteral("report.pdf\u2028.exe"),
                             .message = QStringLiteral("/in/report.pdf_.exe")}
            << "completed report.pdf\\u2028.exe: /in/report.pdf_.exe";
        // No sentence fits this text, so it comes back unchanged from the lookup and still has to
        // be escaped.
        QTest::newRow("error text")
            << TransferEvent{.status = TransferStatus::error, .message = "Exception: \r\x1b[1A"}
            << "error: Exception: \\x0D\\x1B[1A";
    }
    void networkTextIsShownEscaped()
    {
        QFETCH(TransferEvent, event);
        QFETCH(QString, line);
        QCOMPARE(eventReadableLine(event, AppLanguage::enUS), line);
    }

    void readableLine()
    {
        // The types here must match those given to addColumn, or Qt Test stops the run.
        QFETCH(TransferEvent, event);
        QFETCH(AppLanguage, language);
        QFETCH(QString, line);
        QCOMPARE(eventReadableLine(event, language), line);
    }
};

QTEST_GUILESS_MAIN(TestEventReadableLine)
#include "tst_event_readable_line.moc"
