#include "launch_arguments.h"

#include <QTest>

class TestLaunchArguments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QStringList>("files");
        QTest::newRow("nothing") << QStringList{} << false << QStringList{};
        QTest::newRow("relative and absolute")
            << QStringList{"a.txt", "../b/c.pdf", "/etc/hosts"} << false
            << QStringList{"/home/u/work/a.txt", "/home/u/b/c.pdf", "/etc/hosts"};
        QTest::newRow("file URL from a file manager")
            << QStringList{"file:///tmp/x%20y.png"} << false << QStringList{"/tmp/x y.png"};
        QTest::newRow("hidden at log-in") << QStringList{"--hidden"} << true << QStringList{};
        QTest::newRow("a file named like the option")
            << QStringList{"--", "--hidden"} << false << QStringList{"/home/u/work/--hidden"};
        QTest::newRow("empty argument ignored") << QStringList{""} << false << QStringList{};
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hidden);
        QFETCH(QStringList, files);
        const LaunchArguments launch =
            parseLaunchArguments(arguments, QStringLiteral("/home/u/work"));
        QCOMPARE(launch.hidden, hidden);
        QCOMPARE(launch.files, files);
    }
};

QTEST_GUILESS_MAIN(TestLaunchArguments)
#include "tst_launch_arguments.moc"
