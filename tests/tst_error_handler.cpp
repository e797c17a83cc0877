/*
 * Checks how raw failure text, such as system messages and exception strings, becomes a sentence
 * for the user, or comes back unchanged when nothing matches. Qt Test runs each test function once
 * per row of the function with the same name plus _data, and QFETCH reads the row's columns by
 * name. Two tables expect a translation key, so new wording doesn't break them; the later tests
 * spell whole sentences out. Sending and receiving have separate functions because one text can
 * need different advice: a reset by peer gives error_connection_reset in one and
 * error_receive_connection_lost in the other.
 */
#include "error_handler.h"
#include "localization.h"

#include <QTest>

class TestErrorHandler : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows fix two rules beyond the plain matches: case doesn't matter, and a text that fits
    // several sentences gets the most specific one. A new row for a text with two known phrases
    // therefore also pins their order.
    void errorTextBecomesSentence_data()
    {
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("key"); // empty: the text comes back unchanged
        // Only a text of no length gets the unknown-error sentence; the row with two spaces
        // further down comes back as it is, so the text must not be trimmed before this test.
        QTest::newRow("empty") << ""
                               << "error_unknown";
        QTest::newRow("reset by peer") << "Connection reset by peer"
                                       << "error_connection_reset";
        QTest::newRow("broken pipe") << "Broken pipe (os error 32)"
                                     << "error_connection_reset";
        // The os error number alone would lead to error_os_network, as in the row "other os
        // error", so the refusal has to be looked for before it.
        QTest::newRow("refused before os error") << "Connection refused (OS Error 111)"
                                                 << "error_connection_refused";
        QTest::newRow("refused in capitals") << "CONNECTION REFUSED"
                                             << "error_connection_refused";
        QTest::newRow("network unreachable") << "Network is unreachable"
                                             << "error_network_unreachable";
        QTest::newRow("host down") << "Host is down"
                                   << "error_network_unreachable";
        // The phrase "network is unreachable" doesn't occur in this spelling, so it has to be
        // recognised separately.
        QTest::newRow("underscore form") << "NETWORK_UNREACHABLE"
                                         << "error_network_unreachable";
        QTest::newRow("timeout") << "Socket operation timeout"
                                 << "error_timeout_local_network";
        // "timed out" doesn't contain "timeout", so both spellings need a row; this one must also
        // win over the os error number.
        QTest::newRow("timed out before os error") << "Connection timed out (os error 110)"
                                                   << "error_timeout_local_network";
        // This text holds "timed out" and the next one "timeout", yet each has a sentence about
        // the receiver. Testing the general timeout first would hide both.
        QTest::newRow("receiver took no data")
            << "Exception: Write timed out: the peer took no data"
            << "error_receiver_took_no_data";
        QTest::newRow("receiver never confirmed")
            << "TimeoutException: save confirmation timeout after 60 seconds"
            << "error_receiver_no_confirmation";
        QTest::newRow("receiver without room")
            << "Exception: The receiver does not have enough free space for this file."
            << "error_receiver_no_space";
        // Nothing before the bracket is known, so the os error part alone decides.
        QTest::newRow("other os error") << "Protocol not available (os error 92)"
                                        << "error_os_network";
        QTest::newRow("cancelled while connecting")
            << "Exception: Send cancelled before the connection was made"
            << "transfer_canceled";
        QTest::newRow("sender's rejection")
            << "Connection request was rejected by the target device."
            << "error_rejected";
        QTest::newRow("plain rejected") << "Rejected"
                                        << "error_rejected";
        QTest::newRow("sender's busy") << "Target device is busy connected to another device."
                                       << "error_busy";
        QTest::newRow("plain busy") << "Device busy"
                                    << "error_busy";
        // The failure text is itself a translation key here, and the user must get its sentence,
        // not the bare key.
        QTest::newRow("receiver's eof key") << "error_unexpected_eof"
                                            << "error_unexpected_eof";
        QTest::newRow("end of stream") << "EOFException: Unexpected EOF"
                                       << "error_unexpected_eof";
        QTest::newRow("reset wins over eof") << "Unexpected EOF after connection reset by peer"
                                             << "error_connection_reset";
        // The path may hold any word of the other rows.
        QTest::newRow("file that cannot be opened")
            << "FileSystemException: Cannot open file, path = '/home/u/busy timeout.txt' (No "
               "such file or directory)"
            << "error_file_unreadable";
        QTest::newRow("file that cannot be read")
            << "FileSystemException: Cannot read file, path = '/mnt/x.iso' (Input/output error)"
            << "error_file_unreadable";
        // The capitals must survive, so any lowering of case for the search has to work on a copy,
        // never on the text that is returned.
        QTest::newRow("no row, capitals kept") << "Exception: Disk FULL on /Volumes/X"
                                               << "";
        QTest::newRow("white space only, no row") << "  "
                                                  << "";
    }
    void errorTextBecomesSentence()
    {
        QFETCH(QString, errorText);
        QFETCH(QString, key);
        // Both tables use an empty key for a text no sentence fits; looking up an empty key would
        // not give the text back, hence the branch.
        const QString expected =
            key.isEmpty() ? errorText : AppTranslations::tr(AppLanguage::enUS, key);
        QCOMPARE(getCleanErrorMessage(AppLanguage::enUS, errorText), expected);
    }

    // The receiving side's sentences speak of the sender; none gives a sender's advice.
    void receiveErrorTextBecomesSentence_data()
    {
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("key"); // empty: the text comes back unchanged
        QTest::newRow("empty") << ""
                               << "error_unknown";
        QTest::newRow("refused for free space")
            << "Exception: Not enough free space for a file of 5.0 GB in /d (1.2 GB free)"
            << "error_receive_disk_full";
        // This row and the next two come from different limits: no data at all, a late request,
        // and too little data. All start with "Connection timed out" and share one sentence.
        QTest::newRow("stalled sender") << "Exception: Connection timed out: no data for 60 seconds"
                                        << "error_receive_sender_stalled";
        QTest::newRow("request too slow")
            << "Exception: Connection timed out: the request did not arrive within 30 seconds"
            << "error_receive_sender_stalled";
        QTest::newRow("trickling sender")
            << "Exception: Connection timed out: less than 64 KiB arrived in 60 seconds"
            << "error_receive_sender_stalled";
        // The same text keeps its own key in the sender's table; here it means that the connection
        // to the sender was lost.
        QTest::newRow("end of data key") << "error_unexpected_eof"
                                         << "error_receive_connection_lost";
        QTest::newRow("reset by peer") << "Connection reset by peer"
                                       << "error_receive_connection_lost";
        QTest::newRow("remote closed") << "The remote host closed the connection"
                                       << "error_receive_connection_lost";
        // From here to the negative size, four different malformed inputs end in one sentence, as
        // the user can do the same about each.
        QTest::newRow("unknown command") << "Exception: Invalid handshake command type: 2"
                                         << "error_receive_bad_request";
        QTest::newRow("name length") << "Exception: Invalid filename length: 0"
                                     << "error_receive_bad_request";
        QTest::newRow("not UTF-8") << "FormatException: Invalid UTF-8 in received text"
                                   << "error_receive_bad_request";
        QTest::newRow("negative size") << "Exception: Invalid file size: -1"
                                       << "error_receive_bad_request";
        // "timed out" also occurs here, so the disk must be tested before the stalled sender.
        QTest::newRow("disk full wins over the rest")
            << "No space left on device (timed out writing)"
            << "error_receive_disk_full";
        QTest::newRow("own folder text stays")
            << "Exception: Cannot create files in folder /r (Permission denied)"
            << "";
        QTest::newRow("server start text stays") << "Failed to start socket server on port 8888."
                                                 << "";
    }
    void receiveErrorTextBecomesSentence()
    {
        QFETCH(QString, errorText);
        QFETCH(QString, key);
        const QString expected =
            key.isEmpty() ? errorText : AppTranslations::tr(AppLanguage::enUS, key);
        const QString sentence = getCleanReceiveErrorMessage(AppLanguage::enUS, errorText);
        QCOMPARE(sentence, expected);
        // The comparison above can't catch this for rows with a key, because both of its sides
        // come from the same translations.
        QVERIFY(!sentence.contains(QStringLiteral("port 8888. Keep")));
        // Every language has the sentence of its own.
        if (!key.isEmpty()) {
            // The expected text is English, so this fails if German gives the English sentence.
            // Rows without a key are left out, since unchanged text is the same in each language.
            QVERIFY(getCleanReceiveErrorMessage(AppLanguage::de, errorText) != expected);
        }
    }

    // Whole sentences stand here because a table of keys would still pass if a translation were
    // wrong.
    void sentenceFollowsTheLanguage_data()
    {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("errorText");
        QTest::addColumn<QString>("sentence");
        QTest::newRow("de refused")
            << AppLanguage::de << "Connection refused"
            << "Verbindung abgelehnt. Stellen Sie sicher, dass der Empfänger auf dem "
               "Empfangsbildschirm bereit ist.";
        QTest::newRow("es busy") << AppLanguage::es
                                 << "Target device is busy connected to another device."
                                 << "Lo sentimos, el dispositivo de destino está ocupado con "
                                    "otra conexión.";
        QTest::newRow("ar empty") << AppLanguage::ar << ""
                                  << "حدث خطأ غير معروف أثناء النقل.";
        // The language must not matter when nothing matches: the text returns untouched, capitals
        // included.
        QTest::newRow("ru unmatched stays as it came") << AppLanguage::ru << "Exception: Disk FULL"
                                                       << "Exception: Disk FULL";
    }
    void sentenceFollowsTheLanguage()
    {
        QFETCH(AppLanguage, language);
        QFETCH(QString, errorText);
        QFETCH(QString, sentence);
        QCOMPARE(getCleanErrorMessage(language, errorText), sentence);
    }

    void englishSentences()
    {
        QCOMPARE(getCleanErrorMessage(AppLanguage::enUS, QStringLiteral("connection refused")),
                 QStringLiteral("Connection refused. Make sure the receiver is ready on the "
                                "Receive screen."));
        // The braces make a null QString, which must count as empty just like the "" of the
        // tables.
        QCOMPARE(getCleanErrorMessage(AppLanguage::enUS, {}),
                 QStringLiteral("An unknown transfer error occurred."));
    }
};

// The tests need no window, so a main without a GUI application is enough. The moc include below
// is required because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestErrorHandler)
#include "tst_error_handler.moc"
