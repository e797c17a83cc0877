#include "file_opener.h"
#include "received_files.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

class TestReceivedFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iconByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("color");
        QTest::newRow("jpg") << "/d/a.jpg" << "image" << "#06B6D4";
        QTest::newRow("upper-case JPG after a dot") << "/d/photo.JPG" << "image" << "#06B6D4";
        QTest::newRow("webp") << "/d/a.webp" << "image" << "#06B6D4";
        QTest::newRow("mkv") << "/d/a.mkv" << "video_library" << "#A855F7";
        QTest::newRow("m4a") << "/d/a.m4a" << "music_note" << "#F97316";
        QTest::newRow("pdf") << "/d/a.pdf" << "picture_as_pdf" << "#EF4444";
        QTest::newRow("last extension counts") << "/d/a.tar.gz" << "archive" << "#F59E0B";
        QTest::newRow("7z") << "/d/a.7z" << "archive" << "#F59E0B";
        QTest::newRow("apk") << "/d/App.APK" << "android" << "#22C55E";
        QTest::newRow("other") << "/d/a.docx" << "insert_drive_file" << "#06B6D4";
        QTest::newRow("no dot") << "/d/README" << "insert_drive_file" << "#06B6D4";
        QTest::newRow("dot only in a folder") << "/d/x.png/README" << "insert_drive_file"
                                              << "#06B6D4";
        QTest::newRow("ends in a dot") << "/d/a." << "insert_drive_file" << "#06B6D4";
    }
    void iconByExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, icon);
        QFETCH(QString, color);
        QCOMPARE(fileIconFor(path), (FileIcon{icon, color}));
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << "/a/b/c.txt" << "c.txt";
        QTest::newRow("backslash") << "C:\\a\\c.txt" << "c.txt";
        QTest::newRow("mixed") << "/a\\b/c\\d.txt" << "d.txt";
        QTest::newRow("bare") << "c.txt" << "c.txt";
    }
    void fileName()
    {
        QFETCH(QString, path);
        QFETCH(QString, name);
        QCOMPARE(fileNameOfPath(path), name);
    }

    void newestVisibleFirstAndAtMostTheLimit()
    {
        const QDateTime now = QDateTime::currentDateTime();
        const QList<ReceivedFileEntry> files{
            {"/d/old", 1, now.addSecs(-300)},
            {"/d/new", 2, now},
            {"/d/hidden", 3, now.addSecs(60)},
            {"/d/mid", 4, now.addSecs(-100)},
        };
        const QList<ReceivedFileEntry> listed = newestVisibleFiles(files, {"/d/hidden"}, 2);
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[0].path, QStringLiteral("/d/new"));
        QCOMPARE(listed[1].path, QStringLiteral("/d/mid"));
    }

    void openerAnswers_data()
    {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("message");
        QTest::newRow("0") << 0 << true << "done";
        QTest::newRow("-2") << -2 << false << "This operating system is not currently supported";
        QTest::newRow("4") << 4 << false << "there are some errors when open /d/a b.txt";
    }
    void openerAnswers()
    {
        QFETCH(int, exitCode);
        QFETCH(bool, success);
        QFETCH(QString, message);
        QCOMPARE(openResultFor(exitCode, QStringLiteral("/d/a b.txt")),
                 (OpenResult{success, message}));
    }

    // The path reaches the program as one argument, spaces and all, and its exit decides.
    void openerRunsTheProgram_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<bool>("success");
        QTest::newRow("exits 0") << "/bin/true" << true;
        QTest::newRow("exits 1") << "/bin/false" << false;
        QTest::newRow("cannot start") << "/nonexistent/opener" << false;
    }
    void openerRunsTheProgram()
    {
        QFETCH(QString, program);
        QFETCH(bool, success);
        FileOpener opener(program);
        QObject context;
        std::optional<OpenResult> result;
        opener.open(QStringLiteral("/d/a b.txt"), &context,
                    [&result](const OpenResult &answer) { result = answer; });
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->success, success);
        QCOMPARE(result->message, success ? QStringLiteral("done")
                                          : QStringLiteral("there are some errors when open /d/a b.txt"));
    }
};

QTEST_GUILESS_MAIN(TestReceivedFiles)
#include "tst_received_files.moc"
