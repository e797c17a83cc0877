// skimlane-cli about itself: --version, --help and help COMMAND on standard output, usage
// errors on standard error, in the language of --lang; the manual page and the README say
// what the help says.
#include "cli_process.h"
#include "help_text.h"
#include "localization.h"
#include "test_support.h"

#include <QRegularExpression>

using Command = CliOptions::Command;
using Topic = std::optional<Command>;

// An empty Topic stands for the whole help, one that holds a command for that command's help. The
// table needs the type registered to carry it in a column.
Q_DECLARE_METATYPE(Topic)

namespace {

// Reads from the source tree, whose path is compiled in, so the sources have to be there when the
// test runs. A file that cannot be read gives an empty string, which makes the checks that use it
// fail.
QString sourceFile(const char *path)
{
    QFile file(QStringLiteral(SKIMLANE_SOURCE_DIR "/") + QLatin1String(path));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// "--dir", "--to", "-h", ... as the help lists them under each command and the common options.
QStringList optionsInHelp()
{
    // Two spaces at the start of a line, an option up to a space, comma or line break, then
    // perhaps a comma and a long form. "  -h, --help" gives both -h and --help; "  --dir DIR"
    // gives --dir alone. Without MultilineOption the ^ would match at the start of the whole text
    // and nowhere else.
    static const QRegularExpression optionLine(QStringLiteral("^  (-[^ ,\\n]*)(?:, (--[^ \\n]+))?"),
                                               QRegularExpression::MultilineOption);
    QStringList options;
    for (const auto &match : optionLine.globalMatch(helpText(AppLanguage::enUS))) {
        options.append(match.captured(1));
        if (match.hasCaptured(2)) {
            options.append(match.captured(2));
        }
    }
    return options;
}

} // namespace

class TestCliHelp : public QObject {
    Q_OBJECT

    QTemporaryDir _home;

    // The process is handed back while it may still be running; the callers read output and errors
    // after waitForExit().
    std::unique_ptr<CliProcess> run(const QStringList &arguments)
    {
        auto cli = std::make_unique<CliProcess>(_home, freeTcpPort(), freeUdpPort());
        cli->start(arguments);
        return cli;
    }

private Q_SLOTS:
    void versionOnStandardOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("--version") << QStringList{"--version"};
        QTest::newRow("version") << QStringList{"version"};
        // On its own, send without a receiver and a file is wrong usage; --version is answered
        // before that is looked at, and so is the unknown option two rows down.
        QTest::newRow("--version wins over a command") << QStringList{"send", "--version"};
        QTest::newRow("--version wins over --help") << QStringList{"--help", "--version"};
        QTest::newRow("--version wins over a wrong option") << QStringList{"--bogus", "--version"};
    }
    void versionOnStandardOutput()
    {
        QFETCH(QStringList, arguments);
        auto cli = run(arguments);
        QCOMPARE(cli->waitForExit(), 0);
        QCOMPARE(cli->output, QByteArray("skimlane-cli " SKIMLANE_PROJECT_VERSION "\n"));
        QCOMPARE(cli->errors, QByteArray());
    }

    void helpOnStandardOutput_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<Topic>("topic");
        QTest::newRow("--help") << QStringList{"--help"} << AppLanguage::enUS << Topic();
        QTest::newRow("-h") << QStringList{"-h"} << AppLanguage::enUS << Topic();
        QTest::newRow("help") << QStringList{"help"} << AppLanguage::enUS << Topic();
        // The word help has no topic of its own and gives the whole text, unlike version further
        // down.
        QTest::newRow("help help") << QStringList{"help", "help"} << AppLanguage::enUS << Topic();
        QTest::newRow("help send")
            << QStringList{"help", "send"} << AppLanguage::enUS << Topic(Command::send);
        QTest::newRow("receive --help")
            << QStringList{"receive", "--help"} << AppLanguage::enUS << Topic(Command::receive);
        QTest::newRow("-h wins over a wrong option")
            << QStringList{"discover", "--bogus", "-h"} << AppLanguage::enUS
            << Topic(Command::discover);
        // Here the unknown command is passed over, because --help wins. With the words the other
        // way round, "help pull", it is a usage error, as the table of usage errors has it.
        QTest::newRow("--help of an unknown command is the whole help")
            << QStringList{"pull", "--help"} << AppLanguage::enUS << Topic();
        QTest::newRow("help version")
            << QStringList{"help", "version"} << AppLanguage::enUS << Topic(Command::version);
        // This row and the next put --lang before and after the command, the second time joined to
        // its value with an equals sign; both have to work.
        QTest::newRow("--lang ar before")
            << QStringList{"--lang", "ar", "--help"} << AppLanguage::ar << Topic();
        QTest::newRow("--lang de after")
            << QStringList{"help", "send", "--lang=de"} << AppLanguage::de << Topic(Command::send);
        // An unknown language code does not spoil a request for help: the exit code is still 0 and
        // standard error stays empty.
        QTest::newRow("unknown --lang gives English")
            << QStringList{"--lang", "xx", "help"} << AppLanguage::enUS << Topic();
    }
    void helpOnStandardOutput()
    {
        QFETCH(QStringList, arguments);
        QFETCH(AppLanguage, language);
        QFETCH(Topic, topic);
        auto cli = run(arguments);
        QCOMPARE(cli->waitForExit(), 0);
        // The expected text comes from the same helpText() the tests below examine. This checks
        // that the tool picks the right language and topic and the right stream, while
        // helpSaysWhatItMust() looks at the content.
        QCOMPARE(QString::fromUtf8(cli->output), helpText(language, topic));
        QCOMPARE(cli->errors, QByteArray());
    }

    void usageErrorsOnStandardError_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<AppLanguage>("language");
        // Just the sentence itself; the test puts "skimlane-cli: " before it and the usage text
        // after it.
        QTest::addColumn<QString>("error"); // in that language
        QTest::newRow("no command") << QStringList{} << AppLanguage::enUS << "no command given";
        QTest::newRow("unknown command")
            << QStringList{"pull"} << AppLanguage::enUS << "unknown command pull";
        QTest::newRow("help of an unknown command")
            << QStringList{"help", "pull"} << AppLanguage::enUS << "unknown command pull";
        QTest::newRow("help of two commands")
            << QStringList{"help", "send", "receive"} << AppLanguage::enUS
            << "help takes one command at most";
        QTest::newRow("version with an argument")
            << QStringList{"version", "2"} << AppLanguage::enUS
            << "version does not take arguments";
        QTest::newRow("in German") << QStringList{"--lang", "de", "receive", "--bogus"}
                                   << AppLanguage::de << "unbekannte Option --bogus";
        // The missing file is reported in Hindi although --lang ends the line, so the language has
        // to be settled before an error is put into words.
        QTest::newRow("in Hindi, --lang last")
            << QStringList{"send", "--to", "1.2.3.4", "--lang", "hi"} << AppLanguage::hi
            << "send को कम से कम एक फ़ाइल चाहिए";
        // The wrong number stands between the two --lang options. The error still comes out in the
        // language of the last one, not in the German that was in force when "soon" was reached.
        QTest::newRow("in Arabic, a later --lang wins")
            << QStringList{"--lang", "de", "discover", "--seconds", "soon", "--lang=ar"}
            << AppLanguage::ar << "يحتاج --seconds إلى عدد من الثواني، لا 'soon'";
    }
    void usageErrorsOnStandardError()
    {
        QFETCH(QStringList, arguments);
        QFETCH(AppLanguage, language);
        QFETCH(QString, error);
        auto cli = run(arguments);
        // Wrong usage has an exit code of its own, apart from the 1 of a job that failed, and
        // leaves standard output empty, so a script that reads the output does not take the usage
        // text for a result.
        QCOMPARE(cli->waitForExit(), 2);
        QCOMPARE(cli->output, QByteArray());
        QCOMPARE(QString::fromUtf8(cli->errors), QStringLiteral("skimlane-cli: ") + error +
                                                     QLatin1Char('\n') + usageText(language));
    }

    void helpSaysWhatItMust_data()
    {
        QTest::addColumn<Topic>("topic");
        QTest::addColumn<QStringList>("parts");
        // Expected in the whole help and in that of each single command below, so that one page is
        // enough to use a command.
        const QStringList common{"--json",
                                 "--lang CODE",
                                 "en_us, id, de, fr, pt, ar, hi, ru, es",
                                 "--verbose",
                                 "-h, --help",
                                 "--version",
                                 "~/.config/Skimlane/Skimlane.ini",
                                 "Exit status:",
                                 "  0    success",
                                 "  1    the job failed",
                                 "  2    wrong usage",
                                 "  130  stopped by Ctrl-C"};
        // The pieces are fragments, so the wording round them can change. "(default: ask" leaves
        // its bracket open and the example stops after the command's name for the same reason.
        const QStringList receive{"receive: Receives files",
                                  "--dir DIR",
                                  "(default: ~/Downloads/ShareFiles)",
                                  "--yes",
                                  "(default: ask",
                                  "Example: skimlane-cli receive "};
        const QStringList send{"send: Sends every FILE", "--to ADDRESS|NAME", "within 3 seconds",
                               "Example: skimlane-cli send --to "};
        const QStringList discover{"discover: Lists the devices", "--seconds N", "(default: 5)",
                                   "Example: skimlane-cli discover "};
        QTest::newRow("everything") << Topic() << common + receive + send + discover;
        QTest::newRow("receive") << Topic(Command::receive) << common + receive;
        QTest::newRow("send") << Topic(Command::send) << common + send;
        QTest::newRow("discover") << Topic(Command::discover) << common + discover;
    }
    void helpSaysWhatItMust()
    {
        QFETCH(Topic, topic);
        QFETCH(QStringList, parts);
        const QString help = helpText(AppLanguage::enUS, topic);
        for (const QString &part : parts) {
            QVERIFY2(help.contains(part), qPrintable(part));
        }
        if (topic) {
            // One command's help leaves the others out.
            for (const QString name : {"receive", "send", "discover"}) {
                // The line break before the name and the colon after it tie the search to a
                // command's own entry, so a mention inside a sentence does not count. For the
                // topic send, "send: " has to be there, while "receive: " and "discover: " must be
                // missing.
                QCOMPARE(help.contains(QLatin1Char('\n') + name + QStringLiteral(": ")),
                         commandNamed(name) == topic);
            }
        }
    }

    void everyLanguageHasItsOwnHelp_data()
    {
        QTest::addColumn<AppLanguage>("language");
        for (const AppLanguage language : AppLanguages::all()) {
            // English is what the others are compared with; it would find its own texts and fail.
            if (language != AppLanguage::enUS) {
                QTest::newRow(qPrintable(AppLanguages::code(language))) << language;
            }
        }
    }
    void everyLanguageHasItsOwnHelp()
    {
        QFETCH(AppLanguage, language);
        // A text left in English (written in the code, or missing from the table) shows here.
        const QString help = helpText(language) + usageText(language);
        const auto &english = AppTranslations::table(AppLanguage::enUS);
        for (auto it = english.begin(); it != english.end(); ++it) {
            // The table has texts for other purposes as well, which the help does not show; the
            // ones for the tool have this prefix.
            if (!it.key().startsWith(u"cli_")) {
                continue;
            }
            // A placeholder in braces is filled in before the text is shown, so just the part
            // before the first one can be searched for. A text like "takes {n} files" would be cut
            // to "takes ", whose six characters are just enough for the check below.
            const QString fixedPart = it.value().section(QLatin1Char('{'), 0, 0);
            // A text that starts with a placeholder leaves an empty string, which contains() finds
            // in any text, and a very short piece could turn up in another language by chance.
            if (fixedPart.size() >= 6) {
                QVERIFY2(!help.contains(fixedPart),
                         qPrintable(it.key() + QStringLiteral(": ") + fixedPart));
            }
        }
    }

    void manualPageAndReadmeFollowTheHelp_data()
    {
        QTest::addColumn<QString>("option");
        const QStringList options = optionsInHelp();
        // Guards the pattern in optionsInHelp(): if the help's layout changed so that few lines
        // matched, this fails instead of quietly checking a handful of options.
        QVERIFY(options.size() >= 10);
        for (const QString &option : options) {
            QTest::newRow(qPrintable(option)) << option;
        }
    }
    void manualPageAndReadmeFollowTheHelp()
    {
        QFETCH(QString, option);
        // The page is searched for the option with its minus signs escaped, \-\-dir for --dir. The
        // replacement works on a copy, since the README is searched for the plain form afterwards.
        const QString manual = sourceFile("packaging/linux/skimlane-cli.1");
        QVERIFY(!manual.isEmpty());
        // roff writes a minus as \-.
        QVERIFY2(
            manual.contains(QString(option).replace(QStringLiteral("-"), QStringLiteral("\\-"))),
            qPrintable(option));
        const QString readme = sourceFile("README.md");
        // The first section() takes what follows the heading, the second cuts it at the next
        // heading of the same level, so an option named elsewhere in the README does not count.
        // Deeper headings with ### stay inside. If the heading is renamed, the result is empty and
        // the check below fails.
        const QString cliSection = readme.section(QStringLiteral("\n## skimlane-cli\n"), 1)
                                       .section(QStringLiteral("\n## "), 0, 0);
        QVERIFY(!cliSection.isEmpty());
        QVERIFY2(cliSection.contains(option), qPrintable(option));
    }

    void manualPageCarriesTheVersion()
    {
        const QString manual = sourceFile("packaging/linux/skimlane-cli.1");
        // The version has to be in the page's first line, the .TH title line, in quotes and after
        // the name; a mention further down is not enough. Raising the project's version without
        // changing the page therefore fails here, and the message shows the line as it stands.
        QVERIFY2(manual.startsWith(QStringLiteral(".TH SKIMLANE-CLI 1 ")) &&
                     manual.section(QLatin1Char('\n'), 0, 0)
                         .contains(QStringLiteral("\"Skimlane " SKIMLANE_PROJECT_VERSION "\"")),
                 qPrintable(manual.section(QLatin1Char('\n'), 0, 0)));
    }
};

QTEST_GUILESS_MAIN(TestCliHelp)
#include "tst_cli_help.moc"
