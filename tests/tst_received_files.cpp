/*
 * Tests the list of received files from path to row, and the opening of a file by an outside
 * program. Small helpers turn a string such as "a b c" into entries and the model's rows back into
 * such a string, so that a table row can state a listing before and after. The model test fills
 * the model once, attaches signal spies and persistent indexes, then sets a second listing and
 * checks both the result and the way it was reached. The opener is tested in two steps: the answer
 * for a given exit code, then a real process whose answer arrives through the event loop.
 */
#include "file_opener.h"
#include "received_files.h"
#include "received_files_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// "a b c" → files /d/a, /d/b, /d/c; a name in grown is one byte larger.
QList<ReceivedFileEntry> entriesOf(const QString &names, const QString &grown = {})
{
    // Entries differ by path and size only; the time is left unset in each, so two calls with the
    // same arguments give equal lists.
    QList<ReceivedFileEntry> entries;
    const QStringList bigger = grown.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // Skipping empty parts makes "" an empty listing; otherwise it would give one entry with the
    // bare path /d/.
    for (const QString &name : names.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        entries.append({QStringLiteral("/d/") + name, bigger.contains(name) ? 2 : 1, {}});
    }
    return entries;
}

// Reads through the model's role, as a view would, in row order. The result has the form of the
// table's "after" column, and an empty model gives an empty string.
QString shownNames(const ReceivedFilesModel &model)
{
    QStringList names;
    for (int row = 0; row < model.rowCount(); ++row) {
        names.append(model.index(row).data(ReceivedFilesModel::NameRole).toString());
    }
    return names.join(QLatin1Char(' '));
}

} // namespace

class TestReceivedFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void iconByExtension_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("color");
        // Qt Test stores a streamed string literal as a QString, which is why plain literals fit
        // these columns.
        QTest::newRow("jpg") << "/d/a.jpg" << "image" << "#06B6D4";
        QTest::newRow("upper-case JPG after a dot") << "/d/photo.JPG" << "image" << "#06B6D4";
        QTest::newRow("webp") << "/d/a.webp" << "image" << "#06B6D4";
        QTest::newRow("mkv") << "/d/a.mkv" << "video_library" << "#A855F7";
        QTest::newRow("m4a") << "/d/a.m4a" << "music_note" << "#F97316";
        QTest::newRow("pdf") << "/d/a.pdf" << "picture_as_pdf" << "#EF4444";
        // The part after the last dot is looked up, here gz and not tar.gz.
        QTest::newRow("last extension counts") << "/d/a.tar.gz" << "archive" << "#F59E0B";
        QTest::newRow("7z") << "/d/a.7z" << "archive" << "#F59E0B";
        QTest::newRow("apk") << "/d/App.APK" << "android" << "#22C55E";
        // The fallback has the same colour as images, so it is the icon name that tells the two
        // apart.
        QTest::newRow("other") << "/d/a.docx" << "insert_drive_file" << "#06B6D4";
        QTest::newRow("no dot") << "/d/README" << "insert_drive_file" << "#06B6D4";
        // The folder's .png must not count: the dot has to be looked for in the file name, not in
        // the whole path.
        QTest::newRow("dot only in a folder") << "/d/x.png/README" << "insert_drive_file"
                                              << "#06B6D4";
        // A trailing dot leaves an empty extension, which gets the fallback like a name without a
        // dot.
        QTest::newRow("ends in a dot") << "/d/a." << "insert_drive_file" << "#06B6D4";
    }
    void iconByExtension()
    {
        QFETCH(QString, path);
        QFETCH(QString, icon);
        QFETCH(QString, color);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(fileIconFor(path), (FileIcon{icon, color}));
    }

    void fileName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("name");
        QTest::newRow("slash") << "/a/b/c.txt" << "c.txt";
        // Backslashes separate too, whatever system the test runs on; in a mixed path the last
        // separator of either kind counts, so c\d.txt gives d.txt.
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

    void newestFirstAndAtMostTheLimit()
    {
        const QDateTime now = QDateTime::currentDateTime();
        // The input is deliberately out of order. Sorted by time it runs +60, 0, -100 and -300
        // seconds, so a limit of 2 keeps newest and new; a time in the future is ranked like the
        // others.
        const QList<ReceivedFileEntry> files{
            {"/d/old", 1, now.addSecs(-300)},
            {"/d/new", 2, now},
            {"/d/newest", 3, now.addSecs(60)},
            {"/d/mid", 4, now.addSecs(-100)},
        };
        const QList<ReceivedFileEntry> listed = newestFiles(files, 2);
        // A failed QCOMPARE leaves the function, so checking the size first protects the two index
        // accesses below.
        QCOMPARE(listed.size(), 2);
        QCOMPARE(listed[0].path, QStringLiteral("/d/newest"));
        QCOMPARE(listed[1].path, QStringLiteral("/d/new"));
    }

    // A new listing reaches the view as its difference: rows that stay keep their place in the
    // view (and so their delegates), and only a changed row is marked changed.
    void listingAppliedAsDifference_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("grown");
        QTest::addColumn<int>("inserted");
        QTest::addColumn<int>("removed");
        QTest::addColumn<int>("moved");
        QTest::addColumn<QString>("changed");
        QTest::newRow("same listing") << "a b c"
                                      << "a b c"
                                      << "" << 0 << 0 << 0 << "";
        QTest::newRow("new file on top") << "a b c"
                                         << "n a b c"
                                         << "" << 1 << 0 << 0 << "";
        QTest::newRow("one file grew") << "a b c"
                                       << "a b c"
                                       << "b" << 0 << 0 << 0 << "b";
        QTest::newRow("one file gone") << "a b c"
                                       << "a c"
                                       << "" << 0 << 1 << 0 << "";
        // Moving c over a and b takes one move, where moving a and b down would take two. As c
        // also grew, the row is reported as changed besides.
        QTest::newRow("touched file moves up") << "a b c"
                                               << "c a b"
                                               << "c" << 0 << 0 << 1 << "c";
        // Taking b out leaves a c d, putting n on top gives n a c d, and moving d up gives n d a
        // c: one removal, one insertion and one move.
        QTest::newRow("gone, new and moved at once") << "a b c d"
                                                     << "n d a c"
                                                     << "" << 1 << 1 << 1 << "";
        // Two new files are expected as two insertions of one row each, not as one signal for a
        // range; the removals in the next row count the same way.
        QTest::newRow("from empty") << ""
                                    << "a b"
                                    << "" << 2 << 0 << 0 << "";
        QTest::newRow("to empty") << "a b"
                                  << ""
                                  << "" << 0 << 2 << 0 << "";
    }
    void listingAppliedAsDifference()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, grown);
        QFETCH(int, inserted);
        QFETCH(int, removed);
        QFETCH(int, moved);
        QFETCH(QString, changed);
        ReceivedFilesModel model;
        // Attached before the first listing, the tester checks the model's consistency through
        // both calls and aborts at the first breach.
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        model.setEntries(entriesOf(before));
        // What a delegate holds on to.
        QList<QPersistentModelIndex> kept;
        // A persistent index follows its row through moves and becomes invalid when the row is
        // removed, which is what the last loop looks at.
        for (int row = 0; row < model.rowCount(); ++row) {
            kept.append(model.index(row));
        }

        // The spies are created after the first listing, so they count the signals of the second
        // alone.
        QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moves(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy counts(&model, &ReceivedFilesModel::countChanged);
        model.setEntries(entriesOf(after, grown));

        QCOMPARE(shownNames(model), after);
        QCOMPARE(model.entries(), entriesOf(after, grown));
        QCOMPARE(inserts.size(), inserted);
        QCOMPARE(removes.size(), removed);
        QCOMPARE(moves.size(), moved);
        // A reset would also give the right names, but it would throw away the rows a view holds
        // on to.
        QCOMPARE(resets.size(), 0);
        QStringList changedNames;
        for (const QList<QVariant> &change : changes) {
            // The two indexes are the corners of the changed range; being equal, they mark a
            // single row. They are not persistent, so the name is read at the recorded row number,
            // and a moved row has to be reported at its final place: c at row 0, not 2.
            const auto first = change[0].value<QModelIndex>();
            QCOMPARE(change[1].value<QModelIndex>(), first);
            changedNames.append(first.data(ReceivedFilesModel::NameRole).toString());
        }
        QCOMPARE(changedNames.join(QLatin1Char(' ')), changed);
        // The count is announced once per listing, and only if it differs: 0 to 2 files gives one
        // signal despite two insertions, while a b c d to n d a c gives none.
        QCOMPARE(counts.size(), model.rowCount() != kept.size() ? 1 : 0);
        // A row that stays is the same row, wherever it went.
        const QStringList beforeNames = before.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The names in beforeNames line up with kept, since both follow the first listing's order.
        for (qsizetype i = 0; i < kept.size(); ++i) {
            const bool stays = after.split(QLatin1Char(' ')).contains(beforeNames[i]);
            QCOMPARE(kept[i].isValid(), stays);
            if (stays) {
                QCOMPARE(kept[i].data(ReceivedFilesModel::NameRole).toString(), beforeNames[i]);
            }
        }
    }

    void rowsShowEscapedNamesAndKeepRealPaths()
    {
        ReceivedFilesModel model;
        QAbstractItemModelTester tester(&model,
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Despite its name this is the shown form, with a backslash and u2028 as plain text, while
        // real holds the character itself. mid(3) cuts off /d/ to leave the shown name.
        const QString path = QStringLiteral("/d/report.pdf\\u2028.exe");
        const QString real =
            QStringLiteral("/d/report.pdf") + QChar(0x2028) + QStringLiteral(".exe");
        model.setEntries({{real, 2048, {}}});
        const QModelIndex row = model.index(0);
        QCOMPARE(row.data(ReceivedFilesModel::NameRole).toString(), path.mid(3));
        QCOMPARE(row.data(ReceivedFilesModel::PathRole).toString(), real);
        QCOMPARE(row.data(ReceivedFilesModel::FolderRole).toString(), QStringLiteral("/d"));
        QCOMPARE(row.data(ReceivedFilesModel::SizeTextRole).toString(), QStringLiteral("2.0 KB"));
        // The icon follows the real ending .exe, not the .pdf in the middle of the name.
        QCOMPARE(row.data(ReceivedFilesModel::IconRole).toString(),
                 QStringLiteral("insert_drive_file"));

        QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
        // Removing an unknown path must leave the rows alone; the removal after it goes by the
        // real path, not by the escaped name.
        model.removePath(QStringLiteral("/d/other"));
        QCOMPARE(removes.size(), 0);
        model.removePath(real);
        QCOMPARE(removes.size(), 1);
        QCOMPARE(model.count(), 0);
    }

    // Zero is success, -2 has a message of its own, and 4 gives the general message with the path
    // in it.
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
        // Both programs ignore their arguments, so the outcome depends on the exit code alone.
        QTest::newRow("exits 0") << "/bin/true" << true;
        QTest::newRow("exits 1") << "/bin/false" << false;
        // A program that never starts has no exit code, yet an answer must still come, or the wait
        // below would time out. Its message is the same as for exit 1.
        QTest::newRow("cannot start") << "/nonexistent/opener" << false;
    }
    void openerRunsTheProgram()
    {
        QFETCH(QString, program);
        QFETCH(bool, success);
        FileOpener opener(program);
        QObject context;
        // Stays empty until the callback runs, which tells "no answer yet" from an answer that
        // reports failure.
        std::optional<OpenResult> result;
        opener.open(QStringLiteral("/d/a b.txt"), &context,
                    [&result](const OpenResult &answer) { result = answer; });
        // Runs the event loop while waiting, so that the process can report back and the callback
        // can be called.
        QTRY_VERIFY(result.has_value());
        QCOMPARE(result->success, success);
        QCOMPARE(result->message, success ? QStringLiteral("done")
                                          : QStringLiteral("there are some errors when open /d/a b.txt"));
    }
};

QTEST_GUILESS_MAIN(TestReceivedFiles)
#include "tst_received_files.moc"
