/*
 * Drives HistoryState and its HistoryModel against a record file made anew for each test. init
 * builds a temporary folder, an opener script that logs what it is asked to open, and the
 * application fixture. A test then writes rows through record or recordFiveBatches, calls
 * openSheet to load them and reads the list back through data, column or listedFiles. Calling
 * openSheet again replaces the sheet, which checks what the record holds and not what the model
 * remembered.
 */
#include "app_fixture.h"
#include "history_state.h"
#include "history_text.h"

#include <QAbstractItemModelTester>
#include <QCoroTask>
#include <QDateTime>
#include <QFile>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

using Direction = HistoryEntry::Direction;
using Result = HistoryEntry::Result;

void writeFile(const QString &path)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("data");
}

} // namespace

// The History sheet's state and list without a window, on a real record file: what each row
// says and what each action does to which rows.
class TestHistoryState : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _data;
    std::unique_ptr<AppFixture> _app;
    std::unique_ptr<HistoryState> _history;
    std::unique_ptr<QAbstractItemModelTester> _tester;
    // One clock reading per test: rows are timed back from it, and expected texts are worked out
    // from the same value.
    QDateTime _now;

    TransferStore &store() { return _app->engine->store(); }
    QString dataPath(const QString &name) const { return _data->filePath(name); }
    QString openedLog() const { return dataPath(QStringLiteral("opened.txt")); }

    // Sets the time itself, so a larger secondsAgo means an older row and any time given in entry
    // is overwritten.
    void record(HistoryEntry entry, int secondsAgo)
    {
        entry.time = _now.addSecs(-secondsAgo);
        QVERIFY(store().record(entry));
    }
    // Makes a new sheet and destroys the old one, so a reference returned by an earlier call must
    // not be used afterwards.
    HistoryState &openSheet()
    {
        // The tester points at the old model and has to go before it.
        _tester.reset();
        _history = std::make_unique<HistoryState>(*_app->context);
        // Attached before load, so the model's change signals during the first page are checked
        // too.
        _tester = std::make_unique<QAbstractItemModelTester>(
            _history->batches(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        _history->load();
        return *_history;
    }
    QVariant data(int row, HistoryModel::Role role) const
    {
        const HistoryModel &model = *_history->batches();
        return model.data(model.index(row), role);
    }
    QStringList column(HistoryModel::Role role) const
    {
        QStringList values;
        for (int row = 0; row < _history->batches()->count(); ++row) {
            values.append(data(row, role).toString());
        }
        return values;
    }
    // What the recording opener was asked to open, in order.
    QStringList opened() const
    {
        QFile log(openedLog());
        // No log means nothing has been opened yet, so a test can poll this while the opener is
        // still starting.
        if (!log.open(QIODevice::ReadOnly)) {
            return {};
        }
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // Every file name listed, group by group.
    QList<QStringList> listedFiles() const
    {
        QList<QStringList> groups;
        for (const HistoryGroup &group : _history->batches()->groups()) {
            QStringList names;
            for (const HistoryEntry &entry : group.entries) {
                names.append(entry.fileName);
            }
            groups.append(names);
        }
        return groups;
    }

    // Newest first: a sent batch whose file is gone, a refused request, a sent batch with one
    // file left, a missed request from a hostile name, a received batch with a failure.
    void recordFiveBatches()
    {
        // Of the sent files just a.txt is written; b.txt and c.txt are recorded without existing,
        // which decides what can be sent again.
        writeFile(dataPath(QStringLiteral("a.txt")));
        const QString stored = _app->receivedFolder() + QStringLiteral("/holiday.jpg");
        // The identity recorded below is taken from the file on disk, so the file has to exist
        // first.
        writeFile(stored);
        QVERIFY(store().recordReceived({.time = _now.addSecs(-500),
                                        .peerName = QStringLiteral("studio"),
                                        .peerAddress = QStringLiteral("10.0.0.2"),
                                        .batchId = QStringLiteral("r1"),
                                        .fileName = QStringLiteral("holiday.jpg"),
                                        .path = stored,
                                        .identity = *FileIdentity::of(stored)}));
        // Ten seconds later with the same batch id, so it joins holiday.jpg in one group.
        record({.direction = Direction::received, .result = Result::failed,
                .error = QStringLiteral("Connection lost"), .peerName = QStringLiteral("studio"),
                .peerAddress = QStringLiteral("10.0.0.2"), .batchId = QStringLiteral("r1"),
                .fileName = QStringLiteral("notes.txt"), .size = 7},
               490);
        record({.direction = Direction::received, .result = Result::timedOut,
                .peerName = hostileName(), .peerAddress = QStringLiteral("10.0.0.9"),
                .batchId = QStringLiteral("m1")},
               400);
        for (const char *name : {"a.txt", "b.txt"}) {
            record({.direction = Direction::sent, .peerName = QStringLiteral("laptop"),
                    .peerAddress = QStringLiteral("10.0.0.3"), .batchId = QStringLiteral("s1"),
                    .fileName = QLatin1String(name), .path = dataPath(QLatin1String(name)),
                    .size = 4},
                   name[0] == 'a' ? 300 : 299);
        }
        record({.direction = Direction::received, .result = Result::refused,
                .peerName = QStringLiteral("phone"), .peerAddress = QStringLiteral("10.0.0.4"),
                .batchId = QStringLiteral("q1")},
               200);
        record({.direction = Direction::sent, .peerName = QStringLiteral("tv"),
                .peerAddress = QStringLiteral("10.0.0.5"), .batchId = QStringLiteral("s2"),
                .fileName = QStringLiteral("c.txt"), .path = dataPath(QStringLiteral("c.txt")),
                .size = 4},
               100);
    }
    // A right-to-left override, a line break, markup and 5000 letters: what could reorder, split,
    // style or stretch the line.
    static QString hostileName()
    {
        return QStringLiteral("Ev\u202Eil\n<b>boss</b><img src=\"http://10.0.0.9/x\">") +
               QString(5000, QLatin1Char('A'));
    }
    // The batch's row in the list as it stands, or -1 when it is not listed. Rows shift after a
    // removal, so look it up anew each time.
    static int rowOfBatch(HistoryState &history, const QString &batchId)
    {
        const QList<HistoryGroup> &groups = history.batches()->groups();
        for (int row = 0; row < groups.size(); ++row) {
            if (groups[row].entries.constFirst().batchId == batchId) {
                return row;
            }
        }
        return -1;
    }

private Q_SLOTS:
    void init()
    {
        _data = std::make_unique<QTemporaryDir>();
        const QString opener = dataPath(QStringLiteral("opener.sh"));
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // arg replaces %1 with the log's path and leaves printf's %s alone. Each run appends its
        // first argument as one line, which opened() splits again.
        script.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '%1'\n")
                         .arg(openedLog())
                         .toUtf8());
        // Closing writes the script out, and Linux refuses to run a file that is still open for
        // writing.
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        // Set just while the fixture is built, so the command has to be read during that time; a
        // later read would find it gone.
        qputenv("SKIMLANE_OPEN_COMMAND", QFile::encodeName(opener));
        _app = std::make_unique<AppFixture>(dataPath(QStringLiteral("transfers.sqlite")));
        qunsetenv("SKIMLANE_OPEN_COMMAND");
        _now = QDateTime::currentDateTimeUtc();
        // The first start takes in what the default folder holds; the files here come later.
        QCoro::waitFor(store().untilImported());
    }
    void cleanup()
    {
        // The reverse of the order they were made in: the tester watches the sheet's model, the
        // sheet refers to the fixture's context, and the fixture's database lies in the temporary
        // folder.
        _tester.reset();
        _history.reset();
        _app.reset();
        _data.reset();
    }

    void batchesNewestFirstWithWhatEachRowSays()
    {
        recordFiveBatches();
        openSheet();
        // The batches' newest rows are 100, 200, 299, 400 and 490 seconds old, which gives this
        // order.
        QCOMPARE(column(HistoryModel::KindRole),
                 QStringList({"sent", "request", "sent", "request", "received"}));
        QCOMPARE(data(0, HistoryModel::TitleRole).toString(),
                 QStringLiteral("Sent to tv · 10.0.0.5"));
        QCOMPARE(data(1, HistoryModel::TitleRole).toString(),
                 QStringLiteral("Refused request from phone · 10.0.0.4 · ") +
                     HistoryText::time(_now.addSecs(-200)));
        QCOMPARE(data(4, HistoryModel::TitleRole).toString(),
                 QStringLiteral("Received from studio · 10.0.0.2"));
        // Row 2 has a.txt left on disk, and one file still there is enough. Row 0 was sent too,
        // but its c.txt does not exist.
        QCOMPARE(column(HistoryModel::CanSendAgainRole),
                 QStringList({"false", "false", "true", "false", "false"}));
        QCOMPARE(column(HistoryModel::CanOpenFolderRole),
                 QStringList({"false", "false", "false", "false", "true"}));

        // A batch's files oldest first, each with its size and result.
        const QVariantList files = data(4, HistoryModel::FilesRole).toList();
        // This role runs oldest first, the reverse of HistoryGroup::entries, and openFile counts
        // files in this order.
        QCOMPARE(files.size(), 2);
        const QVariantMap stored = files[0].toMap();
        QCOMPARE(stored.value(QStringLiteral("name")).toString(), QStringLiteral("holiday.jpg"));
        QCOMPARE(stored.value(QStringLiteral("openable")).toBool(), true);
        QCOMPARE(stored.value(QStringLiteral("failed")).toBool(), false);
        const QVariantMap failed = files[1].toMap();
        QCOMPARE(failed.value(QStringLiteral("name")).toString(), QStringLiteral("notes.txt"));
        QCOMPARE(failed.value(QStringLiteral("openable")).toBool(), false);
        QCOMPARE(failed.value(QStringLiteral("failed")).toBool(), true);
        QVERIFY2(failed.value(QStringLiteral("detail")).toString().startsWith(
                     QStringLiteral("7.0 B · Failed: ")),
                 qPrintable(failed.value(QStringLiteral("detail")).toString()));
        QCOMPARE(data(1, HistoryModel::FilesRole).toList().size(), 0);
    }

    // A peer's name is its own: shown as text, bounded, its control and direction characters
    // visible as escapes, whatever it holds.
    void aMissedRequestFromAHostileNameIsOneBoundedLine()
    {
        recordFiveBatches();
        openSheet();
        const QString line = data(3, HistoryModel::TitleRole).toString();
        const QString prefix = QStringLiteral("Missed request from ");
        const QString suffix =
            QStringLiteral(" · 10.0.0.9 · ") + HistoryText::time(_now.addSecs(-400));
        QVERIFY2(line.startsWith(prefix) && line.endsWith(suffix), qPrintable(line));
        const QString name = line.mid(prefix.size(), line.size() - prefix.size() - suffix.size());
        QVERIFY2(name.size() <= 64, qPrintable(name));
        QVERIFY(name.endsWith(QChar(0x2026)));
        // The escapes count towards the bound: these 25 characters and the shortened rest come to
        // at most 64.
        QVERIFY2(name.startsWith(QStringLiteral("Ev\\u202Eil\\x0A<b>boss</b>")), qPrintable(name));
        for (const QChar c : line) {
            QVERIFY2(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format,
                     qPrintable(QString::number(c.unicode(), 16)));
        }
    }

    void sendAgainHandsOverTheFilesStillThere()
    {
        recordFiveBatches();
        HistoryState &history = openSheet();
        QSignalSpy handed(_app->context.get(), &AppContext::filesHandedOver);
        QSignalSpy snacks(&history, &HistoryState::snackBarRequested);

        history.sendAgain(rowOfBatch(history, QStringLiteral("s1")));
        QCOMPARE(handed.size(), 1);
        QCOMPARE(handed[0][0].value<QList<QUrl>>(),
                 QList<QUrl>{QUrl::fromLocalFile(dataPath(QStringLiteral("a.txt")))});

        // A received batch is not sent again.
        history.sendAgain(rowOfBatch(history, QStringLiteral("r1")));
        QCOMPARE(handed.size(), 1);

        // Nothing left of the batch: said, and nothing handed over.
        history.sendAgain(rowOfBatch(history, QStringLiteral("s2")));
        QCOMPARE(handed.size(), 1);
        // One message from three calls: leaving out b.txt and passing over the received batch are
        // both silent.
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0][0].toString(), QStringLiteral("None of these files exist any more."));
        QCOMPARE(snacks[0][1].toBool(), true);

        // Five batches make rows 0 to 4, so 5 is the first past the end. None of these calls may
        // do anything, as the counts below confirm.
        for (const int row : {-1, 5, 99}) {
            history.sendAgain(row);
            history.openFolder(row);
            history.openFile(row, 0);
            history.removeBatch(row);
        }
        QCOMPARE(handed.size(), 1);
        QCOMPARE(history.batches()->count(), 5);
    }

    void openFolderAndOpenFileActOnTheirRow()
    {
        recordFiveBatches();
        HistoryState &history = openSheet();
        const int received = rowOfBatch(history, QStringLiteral("r1"));
        // A request, and a file that failed, have nothing to open.
        history.openFolder(rowOfBatch(history, QStringLiteral("q1")));
        // File 1 is notes.txt, which failed, and 2 is one past the end; file 0 below is
        // holiday.jpg.
        history.openFile(received, 1);
        history.openFile(received, 2);
        history.openFolder(received);
        history.openFile(received, 0);
        QTRY_COMPARE(opened().size(), 2);
        // Gives an opening that should not have happened time to reach the log; without the wait
        // the count of two could be read too early.
        QTest::qWait(200);
        // The opener runs beside the event loop: the two may finish in either order.
        QStringList paths = opened();
        paths.sort();
        QCOMPARE(paths, QStringList({_app->receivedFolder(),
                                     _app->receivedFolder() + QStringLiteral("/holiday.jpg")}));
    }

    void removeAndClearHideRowsAndKeepFiles()
    {
        recordFiveBatches();
        HistoryState &history = openSheet();
        QSignalSpy snacks(&history, &HistoryState::snackBarRequested);
        history.removeBatch(rowOfBatch(history, QStringLiteral("s1")));
        QCOMPARE(column(HistoryModel::KindRole),
                 QStringList({"sent", "request", "request", "received"}));
        QCOMPARE(rowOfBatch(history, QStringLiteral("s1")), -1);
        QVERIFY(QFile::exists(dataPath(QStringLiteral("a.txt"))));
        // Read again, as when the sheet opens next: the batch stays hidden, the rest stays.
        openSheet();
        // Groups hold their newest entry first, so notes.txt precedes holiday.jpg here. A request
        // is one entry with an empty file name.
        QCOMPARE(listedFiles(), QList<QStringList>({{"c.txt"}, {""}, {""},
                                                    {"notes.txt", "holiday.jpg"}}));

        // openSheet has just replaced the sheet, so the reference taken above no longer holds and
        // the new one is reached through _history.
        _history->clearHistory();
        QCOMPARE(_history->batches()->count(), 0);
        QCOMPARE(snacks.size(), 0);
        openSheet();
        QCOMPARE(_history->batches()->count(), 0);
        QVERIFY(!_history->hasOlder());
        QVERIFY(QFile::exists(dataPath(QStringLiteral("a.txt"))));
        QVERIFY(QFile::exists(_app->receivedFolder() + QStringLiteral("/holiday.jpg")));
        // The record keeps the rows: Delete still knows the received file as its own.
        QVERIFY(store().newestReceivedAt(_app->receivedFolder() + QStringLiteral("/holiday.jpg")));
    }

    // Pages of at most pageRows rows, read as asked; a batch is never cut between two pages
    // unless it fills a page alone, and then it joins up again.
    void olderPagesListEveryRowOnceWithBatchesWhole_data()
    {
        QTest::addColumn<QList<int>>("batchSizes"); // newest first
        QTest::addColumn<int>("pages");
        // 92 * 7 + 6 = 650 rows. Where a page would end inside a batch, that batch has to wait
        // whole for the next page.
        QList<int> sevens(92, 7);
        sevens.append(6);
        QTest::newRow("batches of seven") << sevens << 3;
        // A full page with nothing behind it must not promise an older one.
        QTest::newRow("exactly one page") << QList<int>(HistoryState::pageRows, 1) << 1;
        QTest::newRow("one row more than a page")
            << QList<int>(HistoryState::pageRows + 1, 1) << 2;
        // 405 rows. The first page cannot hold the long batch, so the second brings the rest of it
        // and the five single rows, and six groups must result.
        QTest::newRow("a batch longer than a page") << QList<int>({400, 1, 1, 1, 1, 1}) << 2;
    }
    void olderPagesListEveryRowOnceWithBatchesWhole()
    {
        QFETCH(QList<int>, batchSizes);
        QFETCH(int, pages);
        int secondsAgo = 0;
        for (int batch = 0; batch < batchSizes.size(); ++batch) {
            for (int file = 0; file < batchSizes[batch]; ++file) {
                // Each row is one second older than the one before, so file 0 of batch 0 is the
                // newest and the list comes back in the order written. The path need not exist.
                record({.direction = Direction::sent, .peerName = QStringLiteral("peer"),
                        .peerAddress = QStringLiteral("10.0.0.7"),
                        .batchId = QStringLiteral("b%1").arg(batch),
                        .fileName = QStringLiteral("%1-%2").arg(batch).arg(file),
                        .path = QStringLiteral("/nowhere/x"), .size = 1},
                       ++secondsAgo);
            }
        }
        HistoryState &history = openSheet();
        QSignalSpy olderChanges(&history, &HistoryState::hasOlderChanged);
        int read = 1;
        QVERIFY(history.batches()->count() > 0);
        while (history.hasOlder()) {
            const int before = history.batches()->count();
            history.loadOlder();
            ++read;
            // Each read has to add groups. Once too many pages have been read this check steps
            // aside, and the next line reports it.
            QVERIFY(history.batches()->count() > before || read > pages);
            QVERIFY(read <= pages);
        }
        QCOMPARE(read, pages);
        // The spy starts after the first page, so it sees one change, to nothing older, or none
        // when a single page was enough.
        QCOMPARE(olderChanges.size(), pages > 1 ? 1 : 0);
        history.loadOlder(); // nothing older: nothing changes
        QCOMPARE(history.batches()->count(), batchSizes.size());
        for (int batch = 0; batch < batchSizes.size(); ++batch) {
            const QList<HistoryEntry> &entries = history.batches()->groups()[batch].entries;
            QCOMPARE(entries.size(), batchSizes[batch]);
            for (int file = 0; file < entries.size(); ++file) {
                // Entries run newest first, here the order of recording, so the index is the file
                // number; a repeated, missing or misplaced row would break the match.
                QCOMPARE(entries[file].fileName, QStringLiteral("%1-%2").arg(batch).arg(file));
            }
        }
    }

    // The next page starts after the last row listed, not at a count of rows: rows written or
    // hidden meanwhile neither repeat nor skip one.
    void rowsWrittenOrHiddenBetweenPagesMoveNothing()
    {
        const int total = HistoryState::pageRows + 50;
        // p0 is the newest, 10 seconds old. Without a batch id each row forms its own group, so
        // groups and rows can be counted alike.
        for (int row = 0; row < total; ++row) {
            record({.direction = Direction::received, .result = Result::refused,
                    .peerName = QStringLiteral("p%1").arg(row),
                    .peerAddress = QStringLiteral("10.0.0.8")},
                   row + 10);
        }
        HistoryState &history = openSheet();
        QCOMPARE(history.batches()->count(), HistoryState::pageRows);
        QVERIFY(history.hasOlder());
        history.removeBatch(0);
        // The rows moved up after the first removal, so this one hides p1.
        history.removeBatch(0);
        record({.direction = Direction::received, .result = Result::refused,
                .peerName = QStringLiteral("newest"), .peerAddress = QStringLiteral("10.0.0.8")},
               0);
        // Counting would go wrong here. The visible record now starts with newest, p2, p3, so
        // skipping pageRows rows would lose one, and skipping the pageRows - 2 still listed would
        // repeat one.
        history.loadOlder();
        QVERIFY(!history.hasOlder());
        QSet<QString> names;
        for (const HistoryGroup &group : history.batches()->groups()) {
            names.insert(group.entries.constFirst().peerName);
        }
        // Everything but the two hidden rows. The row named newest is not among them, as it is
        // newer than the point where the next page starts.
        QCOMPARE(history.batches()->count(), total - 2);
        QCOMPARE(names.size(), total - 2);
        QVERIFY(!names.contains(QStringLiteral("p0")) && !names.contains(QStringLiteral("p1")));
        QVERIFY(names.contains(QStringLiteral("p%1").arg(total - 1)));
    }
};

QTEST_GUILESS_MAIN(TestHistoryState)
#include "tst_history_state.moc"
