/*
 * Checks the argument parser and the JSON lines in-process, without starting the tool. The
 * accepted and refused tables feed argument lists to parseArguments(), which gives either options
 * or an error, and compare the options as a whole or the error as an English sentence. The
 * remaining tests turn a device or transfer event into one line and read it back with Qt's JSON
 * parser. No state passes between the tests.
 */
#include "cli_options.h"
#include "event_output.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Command = CliOptions::Command;

class TestCliOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row names just the fields that differ from a default CliOptions, and accepted()
    // compares complete objects, so a field changed by accident also fails where operator== covers
    // it. Designated initializers have to follow the declaration order of the struct, so a new
    // field must be placed accordingly.
    void accepted_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CliOptions>("expected");

        // A plain "receive" equals an untouched CliOptions, so receive is the default value of the
        // command field. Rows for other commands have to set it.
        QTest::newRow("receive defaults") << QStringList{"receive"} << CliOptions{};
        QTest::newRow("receive all options")
            << QStringList{"receive", "--dir", "/tmp/x", "--yes", "--json"}
            << CliOptions{.json = true, .directory = "/tmp/x", .acceptAll = true};
        // An option may stand before the command, and "--dir=/d" means the same as "--dir"
        // followed by "/d".
        QTest::newRow("equals form and lang first")
            << QStringList{"--lang", "de", "receive", "--dir=/d"}
            << CliOptions{.language = "de", .directory = "/d"};
        QTest::newRow("send with two targets")
            << QStringList{"send", "--to", "10.0.0.2", "a.txt", "--to", "studio", "b.txt"}
            << CliOptions{.command = Command::send,
                          .targets = {"10.0.0.2", "studio"},
                          .files = {"a.txt", "b.txt"}};
        // After "--" words are no longer read as options, so "--weird" is a file name and not an
        // unknown option.
        QTest::newRow("files after double dash")
            << QStringList{"send", "--to", "1.2.3.4", "--", "--weird", "-"}
            << CliOptions{
                   .command = Command::send, .targets = {"1.2.3.4"}, .files = {"--weird", "-"}};
        QTest::newRow("lang at the end")
            << QStringList{"send", "--to", "1.2.3.4", "f", "--lang", "en_us"}
            << CliOptions{.command = Command::send,
                          .language = "en_us",
                          .targets = {"1.2.3.4"},
                          .files = {"f"}};
        QTest::newRow("discover fraction")
            << QStringList{"discover", "--seconds", "0.5", "--json"}
            << CliOptions{.command = Command::discover, .json = true, .seconds = 0.5};
        QTest::newRow("verbose") << QStringList{"receive", "--verbose"}
                                 << CliOptions{.verbose = true};
        QTest::newRow("history") << QStringList{"history"}
                                 << CliOptions{.command = Command::history};
        QTest::newRow("history with a limit")
            << QStringList{"history", "--limit=5", "--json"}
            << CliOptions{.command = Command::history, .json = true, .limit = 5};
        QTest::newRow("a name for one run, trimmed")
            << QStringList{"receive", "--name", "  Ann laptop "}
            << CliOptions{.deviceName = "Ann laptop"};
        QTest::newRow("--help") << QStringList{"--help"} << CliOptions{.command = Command::help};
        QTest::newRow("help") << QStringList{"help"} << CliOptions{.command = Command::help};
        QTest::newRow("help COMMAND")
            << QStringList{"help", "discover"}
            << CliOptions{.command = Command::help, .helpTopic = Command::discover};
        QTest::newRow("COMMAND -h, language after it")
            << QStringList{"send", "-h", "--lang", "ru"}
            << CliOptions{.command = Command::help, .helpTopic = Command::send, .language = "ru"};
        // Either fault alone would be refused: --bogus is unknown and the last --dir has no value.
        // A parser that gave up at the first bad word would never see --help, so problems may only
        // be reported once the remaining words have been looked at.
        QTest::newRow("--help wins over wrong usage")
            << QStringList{"receive", "--bogus", "--help", "--dir"}
            << CliOptions{.command = Command::help, .helpTopic = Command::receive};
        QTest::newRow("version") << QStringList{"version"}
                                 << CliOptions{.command = Command::version};
        // The version request replaces the help command but keeps the language given after it.
        QTest::newRow("--version wins over help")
            << QStringList{"help", "--version", "--lang", "de"}
            << CliOptions{.command = Command::version, .language = "de"};
    }
    void accepted()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CliOptions, expected);
        const ParsedArguments parsed = parseArguments(arguments);
        // value_or() supplies an empty UsageError when there is no error, so building the failure
        // message never reads an empty optional. The check also has to come before parsed.options
        // is dereferenced below.
        QVERIFY2(parsed.options.has_value(), qPrintable(parsed.error.value_or(UsageError{}).key));
        QCOMPARE(*parsed.options, expected);
    }

    void refused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing") << QStringList{} << "no command given";
        QTest::newRow("unknown command") << QStringList{"pull"} << "unknown command pull";
        QTest::newRow("unknown option") << QStringList{"receive", "-x"} << "unknown option -x";
        QTest::newRow("missing value") << QStringList{"receive", "--dir"} << "--dir needs a value";
        QTest::newRow("send without target")
            << QStringList{"send", "f"} << "send needs at least one --to";
        QTest::newRow("send without file")
            << QStringList{"send", "--to", "1.2.3.4"} << "send needs at least one file";
        // A value is present here, so this differs from the missing value row: a target of blanks
        // alone is refused by its content.
        QTest::newRow("blank target")
            << QStringList{"send", "--to", " ", "f"} << "--to needs an address or a device name";
        QTest::newRow("receive takes no files")
            << QStringList{"receive", "f"} << "receive does not take file arguments";
        QTest::newRow("discover takes no files")
            << QStringList{"discover", "f"} << "discover does not take file arguments";
        // The option exists but belongs to receive, so the message names the command instead of
        // calling the option unknown.
        QTest::newRow("send takes no --yes")
            << QStringList{"send", "--yes", "--to", "a", "f"} << "send does not take --yes";
        QTest::newRow("seconds not a number") << QStringList{"discover", "--seconds", "soon"}
                                              << "--seconds needs a number of seconds, got 'soon'";
        // Although it starts with a dash, "-1" is taken as the value of --seconds. The complaint
        // is therefore about the number and not about an unknown option -1.
        QTest::newRow("negative seconds") << QStringList{"discover", "--seconds", "-1"}
                                          << "--seconds needs a number of seconds, got '-1'";
        // This line has two faults, the unknown --bogus and the --dir without a value. The one
        // further left is reported.
        QTest::newRow("first problem told, not the last")
            << QStringList{"receive", "--bogus", "--dir"} << "unknown option --bogus";
        QTest::newRow("help of an unknown command")
            << QStringList{"help", "pull"} << "unknown command pull";
        QTest::newRow("help of two commands")
            << QStringList{"help", "send", "receive"} << "help takes one command at most";
        QTest::newRow("version takes no arguments")
            << QStringList{"version", "now"} << "version does not take arguments";
        QTest::newRow("history takes no arguments")
            << QStringList{"history", "old"} << "history does not take arguments";
        // Zero is the boundary: a limit has to be at least 1, and the message quotes the word as
        // typed.
        QTest::newRow("a limit of nothing") << QStringList{"history", "--limit", "0"}
                                            << "--limit needs a whole number of rows above 0, got '0'";
        QTest::newRow("a limit for receive")
            << QStringList{"receive", "--limit", "3"} << "receive does not take --limit";
        QTest::newRow("a name for history")
            << QStringList{"history", "--name", "pc"} << "history does not take --name";
        // Both characters separate fields in the sender text of the handshake, as in
        // "ann|B:q-1|C:3|I:1" in tst_cli_receive.cpp, so a name holding one of them could not be
        // told apart from the fields.
        QTest::newRow("a name with a separator")
            << QStringList{"send", "--name", "a:b", "--to", "1.2.3.4", "f"}
            << "A device name cannot contain \"|\" or \":\".";
        // Names are trimmed, as the accepted row for "  Ann laptop " shows, so a single blank
        // leaves nothing and is refused as empty.
        QTest::newRow("a blank name") << QStringList{"receive", "--name", " "}
                                      << "Enter a name for this device.";
    }
    void refused()
    {
        QFETCH(QStringList, arguments);
        const ParsedArguments parsed = parseArguments(arguments);
        QVERIFY(!parsed.options.has_value());
        QVERIFY(parsed.error.has_value());
        // The parser reports a key with parameters and not a finished text, which leaves the
        // language to whoever prints it. The table holds the English result.
        QTEST(AppTranslations::tr(AppLanguage::enUS, parsed.error->key, parsed.error->params),
              "error");
    }

    void refusalKeepsTheLanguage()
    {
        // The error, and the usage after it, speak it too.
        const ParsedArguments parsed = parseArguments({"--lang", "ar", "pull", "--lang=de"});
        QVERIFY(!parsed.options.has_value());
        // The language is read past the unknown command "pull", and a later --lang replaces an
        // earlier one: "ar" is seen first, then "de", and "de" remains.
        QCOMPARE(parsed.language, QStringLiteral("de"));
    }

    void deviceJsonLineNamesItsFields_data()
    {
        QTest::addColumn<TransferStatus>("status");
        QTest::addColumn<QString>("event");
        QTest::newRow("found") << TransferStatus::deviceDiscovered << "found";
        QTest::newRow("lost") << TransferStatus::deviceLost << "lost";
    }
    void deviceJsonLineNamesItsFields()
    {
        QFETCH(TransferStatus, status);
        QFETCH(QString, event);
        // A device event borrows the fields of a transfer event: fileName carries the device name
        // and message carries its address. The JSON object gives them the keys "name" and
        // "address".
        const QByteArray line = deviceJsonLine({.status = status,
                                                .fileName = QStringLiteral("Ann \"laptop\"\n"),
                                                .message = QStringLiteral("10.0.0.5")});
        // The device name ends in a line break, which must come out escaped. A raw one would split
        // the event in two for a reader that takes one object per line.
        QVERIFY(!line.contains('\n'));
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        // Comparing the whole object makes an additional key fail as well as a missing one.
        QCOMPARE(object, (QJsonObject{{"event", event},
                                      {"name", QStringLiteral("Ann \"laptop\"\n")},
                                      {"address", QStringLiteral("10.0.0.5")}}));
    }

    void jsonLineHoldsTheTenFields()
    {
        // Nine fields are set here. The tenth, speed, keeps its default and must still be written,
        // so readers can count on the same keys in each event.
        const TransferEvent event{.status = TransferStatus::completed,
                                  .direction = TransferDirection::receive,
                                  .progress = 1.0,
                                  .fileName = QStringLiteral("a \"b\".txt"),
                                  .fileSize = Q_INT64_C(5000000000),
                                  .message = QStringLiteral("/x/a.txt"),
                                  .batchId = QStringLiteral("1-0"),
                                  .batchCount = 2,
                                  .currentIndex = 2};
        const QByteArray line = eventJsonLine(event);
        QVERIFY(!line.contains('\n'));
        const QJsonObject object = QJsonDocument::fromJson(line).object();
        QCOMPARE(object.size(), 10);
        QCOMPARE(object.value("status").toString(), QStringLiteral("completed"));
        QCOMPARE(object.value("direction").toString(), QStringLiteral("receive"));
        QCOMPARE(object.value("fileName").toString(), event.fileName);
        // 5000000000 does not fit into 32 bits, whose signed limit is 2147483647, so a size
        // narrowed on the way to JSON would show up here.
        QCOMPARE(object.value("fileSize").toInteger(), Q_INT64_C(5000000000));
        QCOMPARE(object.value("batchCount").toInt(), 2);
        // isDouble() is true for any JSON number, so this tells a number from a quoted string and
        // does not ask for a decimal point.
        QVERIFY(object.value("progress").isDouble());
    }
};

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_cli_options.moc"
