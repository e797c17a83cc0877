/*
 * Checks the translation tables and the lookup that fills their placeholders. Some tests call tr()
 * or fillPlaceholders() with chosen texts and parameters, covering missing keys, missing values
 * and the order of replacement. Others hold each language's table against the English one, which
 * serves as the reference for keys and placeholders, and the rest compare exact wording.
 * Parameters are an ordered list of name and value pairs, and their order can change the result.
 */
#include "localization.h"

#include <QRegularExpression>
#include <QSet>
#include <QTest>

#include <algorithm>

namespace {

// Returns the distinct placeholders with their braces. Being a set, it ignores order and
// repetition, so a translation may move a placeholder within the sentence. Names are letters and
// underscores only; one with a digit in it would not be seen.
QSet<QString> placeholdersOf(const QString &text)
{
    // Static, so the pattern is compiled once and not again for each text.
    static const QRegularExpression placeholder(QStringLiteral("\\{[A-Za-z_]+\\}"));
    QSet<QString> names;
    for (const QRegularExpressionMatch &match : placeholder.globalMatch(text)) {
        names.insert(match.captured());
    }
    return names;
}

} // namespace

class TestLocalization : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void trFallsBackAndFills_data()
    {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<TranslationParams>("params");
        QTest::addColumn<QString>("text");
        const auto en = AppLanguage::enUS;
        QTest::newRow("plain key") << en << "send_files" << TranslationParams{} << "Send Files";
        // Asked for in German and found in no table, the key itself is returned, so the caller
        // still gets a text that names what is missing.
        QTest::newRow("key missing everywhere comes back")
            << AppLanguage::de << "no_such_key" << TranslationParams{} << "no_such_key";
        // An unfilled placeholder stays visible, braces included, and is not replaced by an empty
        // text.
        QTest::newRow("placeholder without value stays")
            << en << "selected_files" << TranslationParams{} << "Selected Files ({count})";
        QTest::newRow("two placeholders")
            << en << "minutes_remaining" << TranslationParams{{"minutes", "2"}, {"seconds", "5"}}
            << "2m 5s remaining";
        QTest::newRow("unused parameter changes nothing")
            << en << "send_files" << TranslationParams{{"count", "3"}} << "Send Files";
        // The value goes in without HTML escaping, so a caller that shows the result as rich text
        // has to escape it first.
        QTest::newRow("quotes kept, value inserted as is")
            << en << "delete_single_confirm" << TranslationParams{{"name", "<a&b>"}}
            << "Are you sure you want to delete file \"<a&b>\" from device storage?";
        // Filling also applies when the key stands in for a missing text, and it replaces both
        // occurrences.
        QTest::newRow("key missing everywhere, still filled")
            << en << "{a} and {a}" << TranslationParams{{"a", "x"}} << "x and x";
    }
    void trFallsBackAndFills()
    {
        QFETCH(AppLanguage, language);
        QFETCH(QString, key);
        QFETCH(TranslationParams, params);
        QFETCH(QString, text);
        QCOMPARE(AppTranslations::tr(language, key, params), text);
    }

    void everyLanguageHoldsTheSameKeysAndPlaceholders_data()
    {
        QTest::addColumn<AppLanguage>("language");
        // The rows come from the list of languages itself, so a language added there is checked
        // here without a new row.
        for (const AppLanguage language : AppLanguages::all()) {
            QTest::newRow(qPrintable(AppLanguages::code(language))) << language;
        }
    }
    void everyLanguageHoldsTheSameKeysAndPlaceholders()
    {
        QFETCH(AppLanguage, language);
        // In the English row both references are the same table. The key comparison is then
        // trivial, but empty texts are still caught.
        const auto &english = AppTranslations::table(AppLanguage::enUS);
        const auto &translated = AppTranslations::table(language);
        // The interface texts, the accessible names of icon-only controls, the refusals of what
        // cannot be sent, a second start's failures, the request dialog's notes and folder
        // choices, Undo's messages and the file dialog's places and location; the command-line
        // tool's own texts (cli_...) come on top.
        const auto keys = english.keys();
        // The tables would still agree with each other if a text vanished from all of them at
        // once, and this number catches that. It has to change whenever a text without the cli_
        // prefix is added or removed.
        QCOMPARE(std::count_if(keys.begin(), keys.end(),
                               [](const QString &key) { return !key.startsWith(u"cli_"); }),
                 245);
        // Fails on a missing key as well as on an extra one. It comes before the loop because
        // value() gives an empty string for an absent key, which would look like an empty
        // translation.
        QCOMPARE(QSet<QString>(translated.keyBegin(), translated.keyEnd()),
                 QSet<QString>(english.keyBegin(), english.keyEnd()));
        for (auto it = english.constBegin(); it != english.constEnd(); ++it) {
            const QString text = translated.value(it.key());
            // A text made only of spaces counts as empty.
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(it.key()));
            // Names must match exactly, since filling goes by name and case: a translation with
            // {Count} would keep its braces on screen when given count.
            QVERIFY2(placeholdersOf(text) == placeholdersOf(it.value()),
                     qPrintable(it.key() + QStringLiteral(": ") + text));
        }
    }

    void keysNoScreenLooksUpArePresent()
    {
        const QStringList keys{"no_apps_found",
                               "select_installed_apps",
                               "select_apps",
                               "select_count_apps",
                               "contacts_permission_required",
                               "no_contacts_found",
                               "select_contacts",
                               "select_count_contacts",
                               "opening_file_picker",
                               "media_docs",
                               "apps",
                               "installed_apks",
                               "contacts",
                               "phone_book",
                               "unnamed_app",
                               "unnamed_contact",
                               "receive_another_file",
                               "error_timeout",
                               "delete_all_files"};
        // Guards the list above, so that dropping a key from it does not go unnoticed.
        QCOMPARE(keys.size(), 19);
        for (const QString &key : keys) {
            // Only the English table is asked. The test of equal keys carries the result over to
            // the other languages.
            QVERIFY2(AppTranslations::table(AppLanguage::enUS).contains(key), qPrintable(key));
        }
    }

    void englishTextsAsGiven_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("text");
        // Compared character by character, so the space before the colon is part of the text.
        QTest::newRow("app_title") << "app_title"
                                   << "Skimlane : Fast Transfer File";
        QTest::newRow("straight quotes")
            << "delete_single_confirm"
            << "Are you sure you want to delete file \"{name}\" from device storage?";
        QTest::newRow("item_removed_from_history") << "item_removed_from_history"
                                                   << "Item \"{name}\" removed from history";
        QTest::newRow("receive_request_message")
            << "receive_request_message"
            << "{sender} wants to send files to you. Do you want to accept?";
        QTest::newRow("all_files_sent") << "all_files_sent"
                                        << "All {count} Files Sent Successfully!";
        QTest::newRow("ip_example") << "ip_example"
                                    << "e.g., 192.168.1.15";
        QTest::newRow("discoverable_as") << "discoverable_as"
                                         << "Discoverable as '{device}'...";
        QTest::newRow("unnamed_file") << "unnamed_file"
                                      << "File";
        QTest::newRow("usb_tethering_desc")
            << "usb_tethering_desc"
            << "Connect via USB cable and enable USB Tethering for ultra-fast, "
               "radio-interference-free transfers up to 200MB/s+.";
        QTest::newRow("error_timeout_local_network")
            << "error_timeout_local_network"
            << "Receiver could not be reached on port 8888. Keep the Receive screen open, connect "
               "both devices to the same local network, and try another receiver IP if shown.";
        QTest::newRow("error_unexpected_eof")
            << "error_unexpected_eof"
            << "Connection lost before file transfer completed (Unexpected EOF)";
    }
    void englishTextsAsGiven()
    {
        QFETCH(QString, key);
        QFETCH(QString, text);
        // No parameters are passed, so placeholders such as {name} come back in braces, just as
        // the table holds them.
        QCOMPARE(AppTranslations::tr(AppLanguage::enUS, key), text);
    }

    void otherLanguagesAreTranslated_data()
    {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("key");
        QTest::addColumn<TranslationParams>("params");
        QTest::addColumn<QString>("text");
        QTest::newRow("de") << AppLanguage::de << "all_files_sent"
                            << TranslationParams{{"count", "3"}}
                            << "Alle 3 Dateien erfolgreich gesendet!";
        QTest::newRow("fr") << AppLanguage::fr << "send_files" << TranslationParams{}
                            << "Envoyer des fichiers";
        // The comparison uses the stored order of characters. An editor may show the brackets and
        // the number in another place within the right-to-left text.
        QTest::newRow("ar, placeholder inside right-to-left text")
            << AppLanguage::ar << "selected_files" << TranslationParams{{"count", "4"}}
            << "الملفات المحددة (4)";
        QTest::newRow("ru") << AppLanguage::ru << "bytes_of_total"
                            << TranslationParams{{"sent", "1.0 KB"}, {"total", "2.0 KB"}}
                            << "1.0 KB из 2.0 KB";
        // Values are placed by name and not by position: sent is the first parameter, yet its 1.0
        // KB lands after the total.
        QTest::newRow("hi, order of placeholders differs from English")
            << AppLanguage::hi << "bytes_of_total"
            << TranslationParams{{"sent", "1.0 KB"}, {"total", "2.0 KB"}} << "2.0 KB में से 1.0 KB";
    }
    void otherLanguagesAreTranslated()
    {
        QFETCH(AppLanguage, language);
        QFETCH(QString, key);
        QFETCH(TranslationParams, params);
        QFETCH(QString, text);
        QCOMPARE(AppTranslations::tr(language, key, params), text);
    }

    void fillPlaceholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TranslationParams>("params");
        QTest::addColumn<QString>("filled");
        QTest::newRow("none") << "{count} files" << TranslationParams{} << "{count} files";
        QTest::newRow("twice replaced twice")
            << "{n} of {n}" << TranslationParams{{"n", "4"}} << "4 of 4";
        QTest::newRow("name absent") << "a {b}" << TranslationParams{{"c", "x"}} << "a {b}";
        // The pairs are applied one after the other to the whole text: the first turns {a} into
        // {b}, the second turns that {b} into "done".
        QTest::newRow("later works on earlier result")
            << "{a}" << TranslationParams{{"a", "{b}"}, {"b", "done"}} << "done";
        // The same pairs turned round. {b} is looked for first and not found, then {a} becomes
        // {b}, and no second pass follows.
        QTest::newRow("earlier does not see later result")
            << "{a}" << TranslationParams{{"b", "done"}, {"a", "{b}"}} << "{b}";
        // Sequences that a regular-expression replacement or QString::arg() could take for its own
        // go in literally. The doubled backslash is one backslash in the value.
        QTest::newRow("no escaping")
            << "{v}" << TranslationParams{{"v", "$1 \\n %1"}} << "$1 \\n %1";
        QTest::newRow("case matters") << "{Name}" << TranslationParams{{"name", "x"}} << "{Name}";
    }
    // Calls the filling step without a table or language, so a failure here points to the
    // replacement itself and not to a missing text.
    void fillPlaceholders()
    {
        QFETCH(QString, text);
        QFETCH(TranslationParams, params);
        QFETCH(QString, filled);
        QCOMPARE(AppTranslations::fillPlaceholders(text, params), filled);
    }
};

QTEST_GUILESS_MAIN(TestLocalization)
#include "tst_localization.moc"
