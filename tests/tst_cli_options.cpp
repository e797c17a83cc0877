#include "cli_options.h"
#include "event_output.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using Command = CliOptions::Command;

class TestCliOptions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void accepted_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<CliOptions>("expected");

        QTest::newRow("receive defaults") << QStringList{"receive"} << CliOptions{};
        QTest::newRow("receive all options")
            << QStringList{"receive", "--dir", "/tmp/x", "--yes", "--json"}
            << CliOptions{.json = true, .directory = "/tmp/x", .acceptAll = true};
        QTest::newRow("equals form and lang first")
            << QStringList{"--lang", "de", "receive", "--dir=/d"}
            << CliOptions{.language = "de", .directory = "/d"};
        QTest::newRow("send with two targets")
            << QStringList{"send", "--to", "10.0.0.2", "a.txt", "--to", "studio", "b.txt"}
            << CliOptions{.command = Command::send,
                          .targets = {"10.0.0.2", "studio"},
                          .files = {"a.txt", "b.txt"}};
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
    }
    void accepted()
    {
        QFETCH(QStringList, arguments);
        QFETCH(CliOptions, expected);
        const ParsedArguments parsed = parseArguments(arguments);
        QVERIFY2(parsed.options.has_value(), qPrintable(parsed.error));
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
        QTest::newRow("blank target")
            << QStringList{"send", "--to", " ", "f"} << "--to needs an address or a device name";
        QTest::newRow("receive takes no files")
            << QStringList{"receive", "f"} << "receive does not take file arguments";
        QTest::newRow("send takes no --yes")
            << QStringList{"send", "--yes", "--to", "a", "f"} << "send does not take --yes";
        QTest::newRow("seconds not a number") << QStringList{"discover", "--seconds", "soon"}
                                              << "--seconds needs a number of seconds, got 'soon'";
        QTest::newRow("negative seconds") << QStringList{"discover", "--seconds", "-1"}
                                          << "--seconds needs a number of seconds, got '-1'";
    }
    void refused()
    {
        QFETCH(QStringList, arguments);
        const ParsedArguments parsed = parseArguments(arguments);
        QVERIFY(!parsed.options.has_value());
        QTEST(parsed.error, "error");
    }

    void helpIsNotAnError()
    {
        const ParsedArguments parsed = parseArguments({"receive", "--help"});
        QVERIFY(!parsed.options.has_value());
        QVERIFY(parsed.error.isEmpty());
    }

    void jsonLineHoldsTheTenFields()
    {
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
        QCOMPARE(object.value("fileSize").toInteger(), Q_INT64_C(5000000000));
        QCOMPARE(object.value("batchCount").toInt(), 2);
        QVERIFY(object.value("progress").isDouble());
    }
};

QTEST_GUILESS_MAIN(TestCliOptions)
#include "tst_cli_options.moc"
