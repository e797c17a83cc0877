/*
 * Pins down what belongs to each AppLanguage value: its code, its display name, its writing
 * direction and its place in the list. The first table is checked in both directions, from value
 * to code and back, and the second feeds the lookup with texts that are not codes, for which the
 * answer is English. The last test reads the enumeration through Qt's meta-object system.
 */
#include "language_service.h"

#include <QMetaEnum>
#include <QTest>

class TestLanguageService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void membersInDeclaredOrder_data()
    {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("displayName");
        QTest::addColumn<bool>("rightToLeft");
        QTest::newRow("enUS") << AppLanguage::enUS << "en_us"
                              << "English - US" << false;
        QTest::newRow("id") << AppLanguage::id << "id"
                            << "Bahasa Indonesia" << false;
        QTest::newRow("de") << AppLanguage::de << "de"
                            << "Deutsch" << false;
        QTest::newRow("fr") << AppLanguage::fr << "fr"
                            << "Francais" << false;
        QTest::newRow("pt") << AppLanguage::pt << "pt"
                            << "Portugues" << false;
        // Arabic is the one right-to-left language among the nine.
        QTest::newRow("ar") << AppLanguage::ar << "ar"
                            << "العربية" << true;
        QTest::newRow("hi") << AppLanguage::hi << "hi"
                            << "हिन्दी" << false;
        QTest::newRow("ru") << AppLanguage::ru << "ru"
                            << "Русский" << false;
        QTest::newRow("es") << AppLanguage::es << "es"
                            << "Español" << false;
    }
    void membersInDeclaredOrder()
    {
        QFETCH(AppLanguage, language);
        QFETCH(QString, code);
        QFETCH(QString, displayName);
        QFETCH(bool, rightToLeft);
        QCOMPARE(AppLanguages::code(language), code);
        QCOMPARE(AppLanguages::displayName(language), displayName);
        QCOMPARE(AppLanguages::isRightToLeft(language), rightToLeft);
        // The way back from the code: if two languages shared a code, one of their rows would fail
        // here.
        QCOMPARE(AppLanguages::fromCode(code), language);
    }

    void declaredOrderIsTheSheetOrder()
    {
        const QList<AppLanguage> expected{AppLanguage::enUS, AppLanguage::id, AppLanguage::de,
                                          AppLanguage::fr,   AppLanguage::pt, AppLanguage::ar,
                                          AppLanguage::hi,   AppLanguage::ru, AppLanguage::es};
        // Compares length and order as well as members, so a new language needs its place in this
        // list too.
        QCOMPARE(AppLanguages::all(), expected);
    }

    void fromCode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<AppLanguage>("language");
        QTest::newRow("de") << "de" << AppLanguage::de;
        QTest::newRow("ar") << "ar" << AppLanguage::ar;
        QTest::newRow("en_us") << "en_us" << AppLanguage::enUS;
        // From here down no text is a code, so English comes from the fallback and not from a
        // match. Case, surrounding spaces and the enumerator's own name all count as differences.
        QTest::newRow("bare en") << "en" << AppLanguage::enUS;
        QTest::newRow("DE in capitals") << "DE" << AppLanguage::enUS;
        QTest::newRow("absent") << QString() << AppLanguage::enUS;
        QTest::newRow("empty") << "" << AppLanguage::enUS;
        QTest::newRow("surrounding space") << " fr" << AppLanguage::enUS;
        QTest::newRow("member name, not code") << "enUS" << AppLanguage::enUS;
        QTest::newRow("unknown") << "xx" << AppLanguage::enUS;
    }
    void fromCode()
    {
        QFETCH(QString, code);
        QFETCH(AppLanguage, language);
        QCOMPARE(AppLanguages::fromCode(code), language);
    }

    void enumerationIsKnownToTheMetaObjectSystem()
    {
        // Compiles only while the enumeration is registered with Qt's meta-object system.
        const QMetaEnum metaEnum = QMetaEnum::fromType<AppLanguage>();
        // A new language changes this count along with the expected list above.
        QCOMPARE(metaEnum.keyCount(), 9);
        QCOMPARE(QByteArray(metaEnum.key(0)), QByteArray("enUS"));
        // valueToKey() gives null for a value it does not know; that becomes an empty array and
        // fails the comparison.
        QCOMPARE(QByteArray(metaEnum.valueToKey(int(AppLanguage::ar))), QByteArray("ar"));
    }
};

QTEST_GUILESS_MAIN(TestLanguageService)
#include "tst_language_service.moc"
