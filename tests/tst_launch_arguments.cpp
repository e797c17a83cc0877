/*
 * Checks how command-line arguments become two flags and a list of file URLs, with relative paths
 * resolved against a given working folder. The same table drives a second test, which turns the
 * parsed result back into arguments and parses those from a different folder. The files must come
 * out equal, so they cannot depend on the folder of whoever reads them.
 */
#include "launch_arguments.h"

#include <QTest>

class TestLaunchArguments : public QObject {
    Q_OBJECT

    static QList<QUrl> local(const QStringList &paths)
    {
        QList<QUrl> urls;
        for (const QString &path : paths) {
            // Takes the path literally, so '#', '?' and '%' stay characters of the name and do not
            // become URL syntax.
            urls.append(QUrl::fromLocalFile(path));
        }
        return urls;
    }

private Q_SLOTS:
    void parse_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("verbose");
        QTest::addColumn<QList<QUrl>>("files");
        QTest::newRow("nothing") << QStringList{} << false << false << QList<QUrl>{};
        QTest::newRow("relative and absolute")
            << QStringList{"a.txt", "../b/c.pdf", "/etc/hosts"} << false << false
            << local({"/home/u/work/a.txt", "/home/u/b/c.pdf", "/etc/hosts"});
        // In a file URL %20 is decoded to a space, whereas the row with "/a/#b?c%20d" keeps it,
        // because that argument is a plain path.
        QTest::newRow("file URL from a file manager")
            << QStringList{"file:///tmp/x%20y.png"} << false << false << local({"/tmp/x y.png"});
        QTest::newRow("file URL naming this machine")
            << QStringList{"file://localhost/tmp/x"} << false << false << local({"/tmp/x"});
        // Kept as given, for the window to refuse by name, never read as a local path.
        QTest::newRow("file URL of another host")
            << QStringList{"file://host/share/x"} << false << false
            << QList<QUrl>{QUrl(QStringLiteral("file://host/share/x"))};
        // QUrl::fromLocalFile() would read "//host" as a host name, so the doubled slash has to be
        // reduced to one first.
        QTest::newRow("a path that looks like a network share")
            << QStringList{"//host/share/x"} << false << false << local({"/host/share/x"});
        QTest::newRow("characters of URLs in a path")
            << QStringList{"/a/#b?c%20d"} << false << false << local({"/a/#b?c%20d"});
        QTest::newRow("hidden at log-in")
            << QStringList{"--hidden"} << true << false << QList<QUrl>{};
        QTest::newRow("verbose") << QStringList{"--verbose", "a"} << false << true
                                 << local({"/home/u/work/a"});
        // The first "--" ends the options. What follows is a file name even if it starts with a
        // dash, and so is the second "--".
        QTest::newRow("files named like the options")
            << QStringList{"--", "--hidden", "--verbose", "--", "-reverse"} << false << false
            << local({"/home/u/work/--hidden", "/home/u/work/--verbose", "/home/u/work/--",
                      "/home/u/work/-reverse"});
        // Resolved like a relative path, an empty text would name the working folder itself.
        QTest::newRow("empty argument ignored")
            << QStringList{""} << false << false << QList<QUrl>{};
    }
    void parse()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, hidden);
        QFETCH(bool, verbose);
        QFETCH(QList<QUrl>, files);
        const LaunchArguments launch =
            parseLaunchArguments(arguments, QStringLiteral("/home/u/work"));
        QCOMPARE(launch.hidden, hidden);
        QCOMPARE(launch.verbose, verbose);
        QCOMPARE(launch.files, files);
    }

    // What a second start hands over is read by the running copy, with a working folder of its
    // own, as the same files.
    void handOverIsReadAsTheSameFiles_data() { parse_data(); }
    void handOverIsReadAsTheSameFiles()
    {
        QFETCH(QStringList, arguments);
        const LaunchArguments launch =
            parseLaunchArguments(arguments, QStringLiteral("/home/u/work"));
        // With another folder here, a path handed over as "a.txt" would become /elsewhere/a.txt
        // and fail the comparison with /home/u/work/a.txt.
        const LaunchArguments again =
            parseLaunchArguments(handOverArguments(launch), QStringLiteral("/elsewhere"));
        // For the row with files named like the options this must stay false: a file called
        // --hidden may not turn into the flag on its second reading. The verbose flag is not
        // compared.
        QCOMPARE(again.hidden, launch.hidden);
        QCOMPARE(again.files, launch.files);
    }
};

QTEST_GUILESS_MAIN(TestLaunchArguments)
#include "tst_launch_arguments.moc"
