#include "localization.h"

#include <QTest>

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
        QTest::newRow("key missing everywhere comes back")
            << AppLanguage::de << "no_such_key" << TranslationParams{} << "no_such_key";
        QTest::newRow("placeholder without value stays")
            << en << "selected_files" << TranslationParams{} << "Selected Files ({count})";
        QTest::newRow("two placeholders")
            << en << "minutes_remaining" << TranslationParams{{"minutes", "2"}, {"seconds", "5"}}
            << "2m 5s remaining";
        QTest::newRow("unused parameter changes nothing")
            << en << "send_files" << TranslationParams{{"count", "3"}} << "Send Files";
        QTest::newRow("quotes kept, value inserted as is")
            << en << "delete_single_confirm" << TranslationParams{{"name", "<a&b>"}}
            << "Are you sure you want to delete file \"<a&b>\" from device storage?";
        QTest::newRow("missing key still filled")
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

    void fillPlaceholders_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<TranslationParams>("params");
        QTest::addColumn<QString>("filled");
        QTest::newRow("none") << "{count} files" << TranslationParams{} << "{count} files";
        QTest::newRow("twice replaced twice")
            << "{n} of {n}" << TranslationParams{{"n", "4"}} << "4 of 4";
        QTest::newRow("name absent") << "a {b}" << TranslationParams{{"c", "x"}} << "a {b}";
        QTest::newRow("later works on earlier result")
            << "{a}" << TranslationParams{{"a", "{b}"}, {"b", "done"}} << "done";
        QTest::newRow("earlier does not see later result")
            << "{a}" << TranslationParams{{"b", "done"}, {"a", "{b}"}} << "{b}";
        QTest::newRow("no escaping")
            << "{v}" << TranslationParams{{"v", "$1 \\n %1"}} << "$1 \\n %1";
        QTest::newRow("case matters") << "{Name}" << TranslationParams{{"name", "x"}} << "{Name}";
    }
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
