/*
 * Checks which language the command line tool speaks, first by calling cliLanguage() directly,
 * then by running the tool and searching its error text for translated sentences. The tests share
 * one temporary home, renewed before each row. storeLanguage() writes the stored choice into an
 * INI file under that home, and the tool finds the same file through the home given to CliProcess.
 * A choice therefore has to be stored before the lookup or the process start.
 */
#include "cli_language.h"
#include "cli_process.h"
#include "localization.h"
#include "test_support.h"
#include "wire_protocol.h"

#include <QFile>
#include <QSettings>

#include <memory>

class TestCliLanguage : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _home;

    // Where the tool finds the application's store under the test's own home.
    QString storeFile() const
    {
        return _home->filePath(QStringLiteral("config/Skimlane/Skimlane.ini"));
    }
    void storeLanguage(const QString &code) const
    {
        // A null code leaves the file uncreated, which stands for a user who never chose a
        // language. The QSettings temporary writes to disk when it is destroyed at the end of the
        // statement, so the tool finds the finished value.
        if (!code.isNull()) {
            QSettings(storeFile(), QSettings::IniFormat)
                .setValue(QStringLiteral("selected_language"), code);
        }
    }
    // Writes five bytes, which finishedSendSpeaksTheLanguage() expects to see reported as "(5.0
    // B)". The QFile closes itself on return, so the content is on disk before a process reads it.
    QString sourceFile() const
    {
        const QString path = _home->filePath(QStringLiteral("note.txt"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write("hello");
        }
        return path;
    }

private Q_SLOTS:
    void init()
    {
        // Assigning the new directory deletes the previous one with its INI file, so a language
        // stored by one row cannot reach the next.
        _home = std::make_unique<QTemporaryDir>();
        QVERIFY(_home->isValid());
    }

    void languageChoice_data()
    {
        QTest::addColumn<QString>("option"); // empty: no --lang
        QTest::addColumn<QString>("stored"); // null: never stored
        QTest::addColumn<AppLanguage>("language");
        QTest::newRow("nothing") << "" << QString() << AppLanguage::enUS;
        QTest::newRow("option") << "de" << QString() << AppLanguage::de;
        QTest::newRow("stored") << ""
                                << "ru" << AppLanguage::ru;
        QTest::newRow("option wins over stored") << "ar"
                                                 << "de" << AppLanguage::ar;
        QTest::newRow("unknown option gives English, not stored") << "xx"
                                                                  << "ru" << AppLanguage::enUS;
        // Codes are matched by exact case: "de" selects German, while "DE" counts as unknown and
        // gives English.
        QTest::newRow("option in capitals") << "DE" << QString() << AppLanguage::enUS;
        QTest::newRow("stored unknown") << ""
                                        << "klingon" << AppLanguage::enUS;
    }
    void languageChoice()
    {
        QFETCH(QString, option);
        QFETCH(QString, stored);
        QFETCH(AppLanguage, language);
        storeLanguage(stored);
        CliOptions options;
        options.language = option;
        QCOMPARE(cliLanguage(options, storeFile()), language);
    }

    void choiceIsOnlyRead()
    {
        QCOMPARE(cliLanguage(CliOptions{}, storeFile()), AppLanguage::enUS);
        // A lookup that saved its default would have created the file, so its absence shows that
        // nothing was written.
        QVERIFY(!QFile::exists(storeFile()));
    }

    void refusedSendSpeaksTheLanguage_data()
    {
        QTest::addColumn<QStringList>("arguments"); // FILE stands for a readable file
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("sentence");
        // Both sentences are spelled out instead of being fetched from AppTranslations, so a
        // changed wording fails here.
        const QString german = "Verbindung abgelehnt. Stellen Sie sicher, dass der Empfänger auf "
                               "dem Empfangsbildschirm bereit ist.";
        const QString english = "Connection refused. Make sure the receiver is ready on the "
                                "Receive screen.";
        const QStringList send{"send", "--to", "127.0.0.1", "FILE"};
        QTest::newRow("--lang de") << QStringList{"--lang", "de"} + send << QString() << german;
        QTest::newRow("--lang en_us")
            << QStringList{"--lang", "en_us"} + send << QString() << english;
        QTest::newRow("--lang at the end")
            << send + QStringList{"--lang", "de"} << QString() << german;
        QTest::newRow("stored de") << send << "de" << german;
        QTest::newRow("--lang en_us over stored de")
            << QStringList{"--lang", "en_us"} + send << "de" << english;
        QTest::newRow("unknown --lang") << QStringList{"--lang", "xx"} + send << "de" << english;
    }
    void refusedSendSpeaksTheLanguage()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, stored);
        QFETCH(QString, sentence);
        storeLanguage(stored);
        // The rows are built before init() has made the row's home, so they carry the word FILE
        // and the real path is put in here. Each row must contain that word, because indexOf()
        // would otherwise give -1.
        arguments.replace(arguments.indexOf(QStringLiteral("FILE")), sourceFile());
        // Nobody listens on this port inside the test's own network namespace.
        CliProcess cli(*_home, freeTcpPort(), freeTcpPort());
        cli.start(arguments);
        QCOMPARE(cli.waitForExit(20000), 1);
        QVERIFY2(cli.errors.contains(sentence.toUtf8()), cli.errors.constData());
    }

    void finishedSendSpeaksTheLanguage()
    {
        const quint16 port = freeTcpPort();
        CliProcess receiver(*_home, port, freeTcpPort());
        receiver.start({"receive", "--yes", "--dir", _home->filePath(QStringLiteral("in"))});
        // A sender started before the receiver listens would be refused and exit with 1 instead of
        // 0.
        QVERIFY(receiver.waitForOutput("serverStarted"));

        // The target address carries no port, so both processes get the same first port in order
        // to meet.
        CliProcess sender(*_home, port, freeTcpPort());
        sender.start({"--lang", "fr", "send", "--to", "127.0.0.1", sourceFile()});
        QCOMPARE(sender.waitForExit(20000), 0);
        const QString done = AppTranslations::tr(AppLanguage::fr, QStringLiteral("all_files_sent"),
                                                 {{QStringLiteral("count"), QStringLiteral("1")}});
        QVERIFY2(sender.errors.contains(done.toUtf8()), sender.errors.constData());
        // The size line goes to standard output, while the closing sentence above is looked for in
        // standard error.
        QVERIFY(sender.output.contains("(5.0 B)"));
    }

    void requestQuestionSpeaksTheLanguage_data()
    {
        QTest::addColumn<QStringList>("language");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("question");
        QTest::newRow("--lang de")
            << QStringList{"--lang", "de"} << QString()
            << "tester möchte Ihnen Dateien senden. Möchten Sie annehmen? (127.0.0.1 · 1 Datei) "
               "[y/N]";
        QTest::newRow("stored es") << QStringList{} << "es"
                                   << "tester quiere enviarte archivos. ¿Quieres aceptar? "
                                      "(127.0.0.1 · 1 archivo) [y/N]";
        QTest::newRow("English")
            << QStringList{} << QString()
            << "tester wants to send files to you. Do you want to accept? (127.0.0.1 · 1 file) "
               "[y/N]";
    }
    void requestQuestionSpeaksTheLanguage()
    {
        QFETCH(QStringList, language);
        QFETCH(QString, stored);
        QFETCH(QString, question);
        storeLanguage(stored);
        const quint16 port = freeTcpPort();
        CliProcess cli(*_home, port, freeTcpPort());
        cli.start(language + QStringList{"receive"});
        // This marker is the same in the German and Spanish rows, so it can be awaited whatever
        // the language.
        QVERIFY(cli.waitForOutput("serverStarted"));
        RawPeer peer;
        QVERIFY(peer.connectTo(port));
        // A bare name without batch fields is counted as one file, hence "1 Datei", "1 archivo"
        // and "1 file" in the rows.
        peer.send(WireProtocol::buildFirstFlight(QStringLiteral("tester")));
        QVERIFY2(cli.waitForError(question.toUtf8()), cli.errors.constData());
        // The answer letters are not translated: "n" refuses under the German and Spanish
        // questions too, and the sender reads the byte 02.
        cli.process.write("n\n");
        QCOMPARE(peer.readBytes(1), QByteArray::fromHex("02"));
    }
};

QTEST_GUILESS_MAIN(TestCliLanguage)
#include "tst_cli_language.moc"
