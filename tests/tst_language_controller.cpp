/*
 * Exercises the controller that keeps the current language, stores the choice in an INI file and
 * hands translated text to QML. The settings file is the only link between one controller and the
 * next, so the tests prepare it before load() and read it back after setLanguage(). Signal spies
 * count the notifications, which must come once for a real change and not at all for loading. The
 * last test binds a QML object to a controller and watches its text follow the language.
 */
#include "language_service.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// A QML-side object with one text property, the shape of a label on a screen.
class TextHolder : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString text MEMBER _text NOTIFY textChanged)
    Q_PROPERTY(LanguageController *lang MEMBER _lang NOTIFY langChanged)

Q_SIGNALS:
    // For a MEMBER property moc emits the NOTIFY signal itself when a different value is written,
    // so neither property needs a setter.
    void textChanged();
    void langChanged();

private:
    QString _text;
    // Not owned. It is null until set from outside, which is why the binding in the QML test asks
    // for lang before using it.
    LanguageController *_lang = nullptr;
};

} // namespace

class TestLanguageController : public QObject {
    Q_OBJECT

private:
    // One folder serves all test functions and is removed with its contents when the test object
    // goes.
    QTemporaryDir _dir;
    QString _file;

    // Gives an invalid QVariant when the key was never written, which the notification test relies
    // on to tell "not yet stored" from a stored text.
    QVariant stored() const
    {
        return QSettings(_file, QSettings::IniFormat).value(QStringLiteral("selected_language"));
    }
    void store(const QString &code) const
    {
        // The local object writes its pending changes out when it is destroyed, so a controller
        // built after store() returns finds the code.
        QSettings settings(_file, QSettings::IniFormat);
        settings.setValue(QStringLiteral("selected_language"), code);
    }

private Q_SLOTS:
    // Runs before each test function and, where there is a table, before each row. Rows share the
    // function's name and so its file; without the removal, a code stored for one row would still
    // be there for the next.
    void init()
    {
        QVERIFY(_dir.isValid());
        _file = _dir.filePath(QStringLiteral("%1.ini").arg(QTest::currentTestFunction()));
        QFile::remove(_file);
    }

    void startsInEnglish()
    {
        // Built without load(), so this is the language before any stored choice has been read.
        const LanguageController controller(_file);
        QCOMPARE(controller.currentLanguage(), AppLanguage::enUS);
    }

    void loadTakesTheStoredChoiceSilently_data()
    {
        QTest::addColumn<QString>("storedCode"); // null: never written
        QTest::addColumn<AppLanguage>("language");
        QTest::newRow("never written") << QString() << AppLanguage::enUS;
        QTest::newRow("de") << "de" << AppLanguage::de;
        QTest::newRow("ar") << "ar" << AppLanguage::ar;
        QTest::newRow("en_us") << "en_us" << AppLanguage::enUS;
        // Codes are matched with their case, so "DE" is as unknown as "klingon" and gives English.
        QTest::newRow("capitals") << "DE" << AppLanguage::enUS;
        QTest::newRow("unknown") << "klingon" << AppLanguage::enUS;
    }
    void loadTakesTheStoredChoiceSilently()
    {
        QFETCH(QString, storedCode);
        QFETCH(AppLanguage, language);
        // Only a null text skips the write; an empty one that is not null would still be stored.
        if (!storedCode.isNull()) {
            store(storedCode);
        }
        LanguageController controller(_file);
        // Attached before load(), so that a signal sent during loading would be counted.
        const QSignalSpy changes(&controller, &LanguageController::currentLanguageChanged);
        controller.load();
        QCOMPARE(controller.currentLanguage(), language);
        QCOMPARE(changes.count(), 0);
        // Loading does not write its fallback back: after "klingon" the language is English, yet
        // the file still says "klingon". For the row that was never written, both sides are null
        // strings.
        QCOMPARE(stored().toString(), storedCode);
    }

    void setLanguageNotifiesFirstThenStores()
    {
        LanguageController controller(_file);
        AppLanguage seen = AppLanguage::enUS;
        QVariant storedWhenNotified;
        // Sender and receiver live in the same thread, so the lambda runs inside setLanguage() and
        // records the state at the moment of the signal.
        connect(&controller, &LanguageController::currentLanguageChanged, this, [&] {
            seen = controller.currentLanguage();
            storedWhenNotified = stored();
        });
        const QSignalSpy changes(&controller, &LanguageController::currentLanguageChanged);
        controller.setLanguage(AppLanguage::de);
        QCOMPARE(changes.count(), 1);
        QCOMPARE(seen, AppLanguage::de);
        // When the signal came, the new language could already be read from the controller but the
        // key was not yet in the file. The next check shows that it was there once setLanguage()
        // had returned.
        QVERIFY(!storedWhenNotified.isValid());
        QCOMPARE(stored().toString(), QStringLiteral("de"));
    }

    void setLanguageUnchangedDoesNothing()
    {
        // A code no language has: loading gives English, so any write would replace it.
        store(QStringLiteral("xx"));
        LanguageController controller(_file);
        controller.load();
        const QSignalSpy changes(&controller, &LanguageController::currentLanguageChanged);
        controller.setLanguage(AppLanguage::enUS);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(stored().toString(), QStringLiteral("xx"));
    }

    void eachRealChangeNotifiesOnceAndIsStored()
    {
        LanguageController controller(_file);
        const QSignalSpy changes(&controller, &LanguageController::currentLanguageChanged);
        controller.setLanguage(AppLanguage::ar);
        controller.setLanguage(AppLanguage::ar);
        controller.setLanguage(AppLanguage::enUS);
        // Three calls make two changes: English to Arabic counts, Arabic again does not, and the
        // return to English does.
        QCOMPARE(changes.count(), 2);
        QCOMPARE(stored().toString(), QStringLiteral("en_us"));
    }

    void choiceSurvivesARestart()
    {
        {
            // The inner scope destroys this controller before the second is built, as the end of a
            // run would, so only the file can carry the choice over.
            LanguageController first(_file);
            first.load();
            first.setLanguage(AppLanguage::de);
        }
        LanguageController second(_file);
        second.load();
        QCOMPARE(second.currentLanguage(), AppLanguage::de);
        QCOMPARE(second.tr(QStringLiteral("send_files")), QStringLiteral("Dateien senden"));
    }

    void failedWriteKeepsTheLanguageForThisRunOnly()
    {
        // A store inside a plain file can never be written, whoever runs the test.
        const QString blocker = _dir.filePath(QStringLiteral("not-a-folder"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString unwritable = blocker + QStringLiteral("/preferences.ini");

        LanguageController controller(unwritable);
        const QSignalSpy changes(&controller, &LanguageController::currentLanguageChanged);
        controller.setLanguage(AppLanguage::fr);
        // The change in memory and its signal do not depend on the write succeeding.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(controller.currentLanguage(), AppLanguage::fr);

        LanguageController restarted(unwritable);
        restarted.load();
        // Nothing could be stored under this path, so a new controller falls back to English and
        // French is lost.
        QCOMPARE(restarted.currentLanguage(), AppLanguage::enUS);
    }

    void trTakesOrderedPairs_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariantList>("params");
        QTest::addColumn<QString>("text");
        QTest::newRow("no params")
            << "selected_files" << QVariantList{} << "Selected Files ({count})";
        QTest::newRow("number value")
            << "selected_files" << QVariantList{QVariantList{"count", 3}} << "Selected Files (3)";
        QTest::newRow("two pairs")
            << "minutes_remaining"
            << QVariantList{QVariantList{"minutes", 2}, QVariantList{"seconds", 5}}
            << "2m 5s remaining";
        // No table has the key "{a}", so the key itself becomes the text. The first pair turns it
        // into "{b}" and the second turns that into "done".
        QTest::newRow("order kept")
            << "{a}" << QVariantList{QVariantList{"a", "{b}"}, QVariantList{"b", "done"}} << "done";
        // Of the four entries only the last is a list of exactly two; the bare string, the single
        // item and the triple are passed over without stopping the fill.
        QTest::newRow("not pairs ignored")
            << "error_message"
            << QVariantList{QVariant("message"), QVariantList{"message"},
                            QVariantList{"message", "x", "y"}, QVariantList{"message", "disk"}}
            << "Error: disk";
        // A name from the network cannot turn the sentence around or break it over lines.
        QTest::newRow("outside text is escaped")
            << "receive_request_message"
            << QVariantList{QVariantList{"sender", QStringLiteral("pc\u202Eexe.txt\n\u2029")}}
            << "pc\\u202Eexe.txt\\x0A\\u2029 wants to send files to you. Do you want to accept?";
    }
    void trTakesOrderedPairs()
    {
        QFETCH(QString, key);
        QFETCH(QVariantList, params);
        QFETCH(QString, text);
        const LanguageController controller(_file);
        QCOMPARE(controller.tr(key, params), text);
    }

    void qmlBindingsFollowTheLanguage()
    {
        qmlRegisterType<TextHolder>("SkimlaneTest", 1, 0, "TextHolder");
        QQmlEngine engine;
        QQmlComponent component(&engine);
        // QML tracks the properties a binding reads, not the methods it calls. It is therefore the
        // read of lang.translator that must make this text be worked out again when the language
        // changes.
        component.setData("import SkimlaneTest\n"
                          "TextHolder {\n"
                          "    text: lang ? lang.translator.tr(\"selected_files\","
                          " [[\"count\", 2]]) : \"\"\n"
                          "}\n",
                          QUrl());
        QVERIFY2(component.isReady(), qPrintable(component.errorString()));
        LanguageController controller(_file);
        // Declared after the engine and the controller and so destroyed before them, which matters
        // because the object keeps a plain pointer to the controller.
        const std::unique_ptr<QObject> label(
            component.createWithInitialProperties({{"lang", QVariant::fromValue(&controller)}}));
        QVERIFY(label);
        QCOMPARE(label->property("text").toString(), QStringLiteral("Selected Files (2)"));

        controller.setLanguage(AppLanguage::de);
        // Read straight after setLanguage(), with no event loop in between, so the binding has to
        // update within that call.
        QCOMPARE(label->property("text").toString(), QStringLiteral("Ausgewählte Dateien (2)"));
        controller.setLanguage(AppLanguage::ar);
        QCOMPARE(label->property("text").toString(), QStringLiteral("الملفات المحددة (2)"));
    }
};

// A QCoreApplication is enough even for the QML test, since TextHolder is a plain QObject; no
// display is needed.
QTEST_GUILESS_MAIN(TestLanguageController)
#include "tst_language_controller.moc"
