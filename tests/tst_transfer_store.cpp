/*
 * Tests the transfer store against real SQLite files in a temporary folder. Helpers build records
 * with chosen ages, the tests feed them to a store, and the results are read back twice: through
 * the store's own lists and through a separate database connection that shows what has reached the
 * file. Scopes matter throughout: a store or connection is closed by leaving its block before the
 * next one opens the same file. The later tests damage, fill or lock the file or its folder first
 * and check whether the store migrates it, replaces it or goes on in memory.
 */
#include "file_names.h"
#include "read_only_mount.h"
#include "transfer_store.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// The age also feeds the identity, so the values read back tell which record they came from: an
// age of 10 gives size 10 and modifiedNs 10000. No file has to exist at the path. An empty peer
// becomes "studio".
StoredFile received(const QString &path, qint64 secondsAgo, const QString &peer = {})
{
    return {.time = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo),
            .peerName = peer.isEmpty() ? QStringLiteral("studio") : peer,
            .peerAddress = QStringLiteral("10.0.0.7"),
            .batchId = QStringLiteral("17-0"),
            .fileName = QFileInfo(path).fileName(),
            .path = path,
            .identity = {.size = secondsAgo, .modifiedNs = 1000 * secondsAgo, .inode = 7,
                         .device = 9}};
}

// The result is not set here, so it keeps the default of HistoryEntry; a test that needs another
// outcome changes the returned entry before recording it.
HistoryEntry sent(const QString &path, qint64 secondsAgo)
{
    return {.time = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo),
            .direction = HistoryEntry::Direction::sent,
            .peerName = QStringLiteral("laptop"),
            .peerAddress = QStringLiteral("10.0.0.8"),
            .batchId = QStringLiteral("99-0"),
            .fileName = QFileInfo(path).fileName(),
            .path = path,
            .size = 1234};
}

// Carries no file name, path or size. That is what sets a request apart from a file row:
// isRequest() holds for it, and in the table its file_name is the empty string.
HistoryEntry request(HistoryEntry::Result result, qint64 secondsAgo)
{
    return {.time = QDateTime::currentDateTimeUtc().addSecs(-secondsAgo),
            .result = result,
            .peerName = QStringLiteral("ann"),
            .peerAddress = QStringLiteral("10.0.0.9"),
            .batchId = QStringLiteral("3-0")};
}

// Keeps the order of the list, so comparing the names checks the sorting along with the content.
QStringList namesOf(const QList<StoredFile> &files)
{
    QStringList names;
    for (const StoredFile &file : files) {
        names.append(file.fileName);
    }
    return names;
}

// The file as another program sees it, through a connection of its own.
class Peek {
public:
    explicit Peek(const QString &file)
    {
        static int made = 0;
        // Qt keeps connections in a registry by name, and adding a name twice replaces the earlier
        // connection. The counter gives each Peek its own name, so several can be alive in one
        // process beside the store.
        _name = QStringLiteral("peek-%1").arg(++made);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
        db.setDatabaseName(file);
        db.open();
    }
    // Qt wants no handle or query of a connection left when it is removed. This holds because the
    // handle in the constructor and the queries below are locals; keeping one as a member would
    // break it.
    ~Peek() { QSqlDatabase::removeDatabase(_name); }
    // Gives the first column of the first row. A failed statement and an empty result both give an
    // invalid QVariant, which toInt() turns into 0.
    QVariant value(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(_name));
        return query.exec(sql) && query.next() ? query.value(0) : QVariant();
    }
    bool exec(const QString &sql) const
    {
        QSqlQuery query(QSqlDatabase::database(_name));
        return query.exec(sql);
    }

private:
    QString _name;
};

// Replaces the whole content, and the bytes are on their way to the file system when it returns,
// since the QFile closes as it goes out of scope. It has to return void because QVERIFY leaves the
// function with a bare return.
void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

// QtTest finds the private slots by their names and runs them as tests, apart from init() and the
// slot ending in _data, which it calls around them.
class TestTransferStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    // The "data" folder does not exist at the start of a test. The store makes it when needed, but
    // a test that puts a file there before the store opens has to call mkpath itself.
    QString storeFile() const { return _dir->filePath(QStringLiteral("data/transfers.sqlite")); }

private Q_SLOTS:
    // Runs before each test and before each row of a data-driven one. Replacing the pointer
    // deletes the previous folder with its store file, so no test sees rows of another.
    void init() { _dir = std::make_unique<QTemporaryDir>(); }

    void recordsAndListsTheNewestOfEachPath()
    {
        {
            TransferStore store(storeFile());
            QVERIFY(store.problems().isEmpty());
            QCOMPARE(store.file(), storeFile());
            QVERIFY(store.recordReceived(received(QStringLiteral("/r/a.txt"), 40)));
            QVERIFY(store.recordReceived(received(QStringLiteral("/r/b.txt"), 30)));
            QVERIFY(store.recordReceived(received(QStringLiteral("/r/c.txt"), 20)));
            // a.txt again, later: only this record stands for the file there now.
            QVERIFY(store.recordReceived(received(QStringLiteral("/r/a.txt"), 10, "laptop")));
        }
        // Kept in the file: a new store on it reads the same.
        TransferStore store(storeFile());
        QVERIFY(store.problems().isEmpty());
        const QList<StoredFile> newest = store.newestReceived(10);
        // The ages are 10 for the second a.txt, 20 for c.txt and 30 for b.txt. The first a.txt, 40
        // seconds old, gives way to the later record of its path.
        QCOMPARE(namesOf(newest), QStringList({"a.txt", "c.txt", "b.txt"}));
        QCOMPARE(newest[0].peerName, QStringLiteral("laptop"));
        QCOMPARE(newest[0].peerAddress, QStringLiteral("10.0.0.7"));
        QCOMPARE(newest[0].batchId, QStringLiteral("17-0"));
        QCOMPARE(newest[0].identity, (FileIdentity{.size = 10, .modifiedNs = 10'000, .inode = 7,
                                                   .device = 9}));
        // The second argument skips entries from the newest on: without a.txt, the next two are
        // c.txt and b.txt.
        QCOMPARE(namesOf(store.newestReceived(2, 1)), QStringList({"c.txt", "b.txt"}));
        QCOMPARE(store.newestReceivedAt(QStringLiteral("/r/a.txt"))->peerName,
                 QStringLiteral("laptop"));
        QVERIFY(!store.newestReceivedAt(QStringLiteral("/r/none")));

        const Peek peek(storeFile());
        QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(),
                 TransferStore::schemaVersion);
        // Four rows for three paths: the older a.txt record is left out of the list but not
        // removed from the table.
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM transfers")).toInt(), 4);
    }

    // Paths and names are data, whatever they hold.
    void textIsBoundNeverPasted()
    {
        TransferStore store(storeFile());
        // Pasted into a statement, the quote and bracket would end the value and the rest would
        // drop the table. Both lookups below need the table and the exact text to have survived.
        const QString path = QStringLiteral("/r/'); DROP TABLE transfers; --.txt");
        QVERIFY(store.recordReceived(received(path, 5, QStringLiteral("x' OR '1'='1"))));
        QCOMPARE(store.newestReceivedAt(path)->peerName, QStringLiteral("x' OR '1'='1"));
        QCOMPARE(store.newestReceived(5).size(), 1);
    }

    // An older file is brought to the current schema; what it holds besides stays.
    void anOlderFileIsMigrated()
    {
        // SQLite creates a missing file but not a missing folder.
        QVERIFY(QDir().mkpath(QFileInfo(storeFile()).absolutePath()));
        {
            const Peek peek(storeFile());
            QVERIFY(peek.exec(QStringLiteral("CREATE TABLE notes (text TEXT)")));
            QVERIFY(peek.exec(QStringLiteral("INSERT INTO notes VALUES ('kept')")));
            // Zero is what SQLite reports for a file whose version was never set, so this one
            // counts as older than the first schema.
            QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(), 0);
        }
        TransferStore store(storeFile());
        QVERIFY(store.problems().isEmpty());
        QVERIFY(store.recordReceived(received(QStringLiteral("/r/a.txt"), 1)));
        const Peek peek(storeFile());
        QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(),
                 TransferStore::schemaVersion);
        QCOMPARE(peek.value(QStringLiteral("SELECT text FROM notes")).toString(),
                 QStringLiteral("kept"));
    }

    // A file of the first schema, as the program before the history wrote it: its rows stay,
    // listed as received files, and the history is written beside them.
    void aFileOfTheFirstSchemaKeepsItsRows()
    {
        QVERIFY(QDir().mkpath(QFileInfo(storeFile()).absolutePath()));
        {
            const Peek peek(storeFile());
            // The statements go one by one because Qt's SQLite driver runs a single statement per
            // exec(). The CHECK allows only 'received', so the sent row recorded further down can
            // be stored only if the migration lifts that limit. The second row has NULL for
            // everything about the peer, which must not stop it from being listed.
            for (const char *statement : {
                     "CREATE TABLE transfers (id INTEGER PRIMARY KEY, time INTEGER NOT NULL,"
                     " direction TEXT NOT NULL CHECK (direction IN ('received')),"
                     " peer_name TEXT, peer_address TEXT, batch_id TEXT,"
                     " file_name TEXT NOT NULL, path TEXT NOT NULL, size INTEGER NOT NULL,"
                     " modified_ns INTEGER NOT NULL, inode INTEGER NOT NULL,"
                     " device INTEGER NOT NULL)",
                     "CREATE INDEX transfers_by_time ON transfers (direction, time DESC, id DESC)",
                     "CREATE INDEX transfers_by_path ON transfers (path, id)",
                     "CREATE TABLE facts (name TEXT PRIMARY KEY, value TEXT)",
                     "INSERT INTO facts VALUES ('default_folder_imported', '/r')",
                     "INSERT INTO transfers VALUES (1, 1000, 'received', 'studio', '10.0.0.7',"
                     " '5-0', 'a.txt', '/r/a.txt', 3, 4, 5, 6)",
                     "INSERT INTO transfers VALUES (2, 2000, 'received', NULL, NULL, NULL,"
                     " 'b.txt', '/r/b.txt', 7, 8, 9, 10)",
                     "PRAGMA user_version = 1"}) {
                QVERIFY2(peek.exec(QLatin1String(statement)), statement);
            }
        }
        TransferStore store(storeFile());
        QVERIFY(store.problems().isEmpty());
        QCOMPARE(store.file(), storeFile());
        // Ordered by the stored times: 2000 for b.txt comes before 1000 for a.txt.
        QCOMPARE(namesOf(store.newestReceived(10)), QStringList({"b.txt", "a.txt"}));
        QCOMPARE(store.newestReceivedAt(QStringLiteral("/r/a.txt"))->identity,
                 (FileIdentity{.size = 3, .modifiedNs = 4, .inode = 5, .device = 6}));
        const QList<HistoryEntry> rows = store.history(10);
        QCOMPARE(rows.size(), 2);
        // The first schema has no column for a result, so its rows have to read as completed
        // transfers.
        QCOMPARE(rows[1].result, HistoryEntry::Result::completed);
        QCOMPARE(rows[1].direction, HistoryEntry::Direction::received);
        QCOMPARE(rows[1].peerName, QStringLiteral("studio"));
        QCOMPARE(rows[1].path, QStringLiteral("/r/a.txt"));
        QVERIFY(store.record(sent(QStringLiteral("/home/u/c.txt"), 1)));
        // The import is not done again.
        const QString folder = _dir->filePath(QStringLiteral("ShareFiles"));
        QVERIFY(QDir().mkpath(folder));
        writeBytes(folder + QStringLiteral("/new.txt"), "1");
        store.importOnce(folder);
        QCoro::waitFor(store.untilImported());
        // Two rows from the old file and the sent one make three. The new.txt in the folder adds
        // none, because the facts table written above already marks the import as done.
        QCOMPARE(store.history(10).size(), 3);
        const Peek peek(storeFile());
        QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(),
                 TransferStore::schemaVersion);
    }

    // Sent files, results and requests, newest first; a hidden row leaves the lists and stays
    // in the file, so that a hidden received file is still known as one to delete.
    void historyRowsAreListedNewestFirstAndHidden()
    {
        TransferStore store(storeFile());
        QVERIFY(store.recordReceived(received(QStringLiteral("/r/a.txt"), 50)));
        QVERIFY(store.record(sent(QStringLiteral("/home/u/b.txt"), 40)));
        // Starts as an ordinary sent entry and gets its outcome and error text afterwards; both
        // have to come back unchanged from the list.
        HistoryEntry refusedSend = sent(QStringLiteral("/home/u/c.txt"), 30);
        refusedSend.result = HistoryEntry::Result::refused;
        refusedSend.error = QStringLiteral("Exception: Connection request was rejected");
        QVERIFY(store.record(refusedSend));
        QVERIFY(store.record(request(HistoryEntry::Result::timedOut, 20)));
        QVERIFY(store.recordReceived(received(QStringLiteral("/r/d.txt"), 10)));

        // By age the order is d.txt (10), the request (20), the refused c.txt (30), b.txt (40) and
        // a.txt (50), which gives the indexes used below.
        QList<HistoryEntry> rows = store.history(10);
        QCOMPARE(rows.size(), 5);
        QCOMPARE(rows[0].fileName, QStringLiteral("d.txt"));
        QVERIFY(rows[1].isRequest());
        QCOMPARE(rows[1].result, HistoryEntry::Result::timedOut);
        QCOMPARE(rows[1].peerName, QStringLiteral("ann"));
        QCOMPARE(rows[2].result, HistoryEntry::Result::refused);
        QCOMPARE(rows[2].error, refusedSend.error);
        QCOMPARE(rows[2].direction, HistoryEntry::Direction::sent);
        QCOMPARE(rows[3].path, QStringLiteral("/home/u/b.txt"));
        QCOMPARE(rows[3].size, qint64(1234));
        QCOMPARE(rows[4].fileName, QStringLiteral("a.txt"));
        // Skipping three of the five rows leaves b.txt and a.txt, just enough to fill the limit of
        // two.
        QCOMPARE(store.history(2, 3).size(), 2);
        // Sent files are never received files.
        QCOMPARE(namesOf(store.newestReceived(10)), QStringList({"d.txt", "a.txt"}));

        // Two ways to hide: by row id for any kind of entry, here the request and b.txt, and by
        // path for received files. Of the five rows, d.txt and the refused c.txt remain. The ids
        // are taken from the list before it is read anew.
        QVERIFY(store.hide({rows[1].id, rows[3].id}));
        QVERIFY(store.hideReceived({QStringLiteral("/r/a.txt")}));
        rows = store.history(10);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(namesOf(store.newestReceived(10)), QStringList{"d.txt"});
        QVERIFY(store.newestReceivedAt(QStringLiteral("/r/a.txt")));
        // Received at the same path again: listed again.
        QVERIFY(store.recordReceived(received(QStringLiteral("/r/a.txt"), 5)));
        // Hiding belongs to the rows there at the time, not to the path, so the new a.txt record
        // shows and, at 5 seconds old, leads the list.
        QCOMPARE(namesOf(store.newestReceived(10)), QStringList({"a.txt", "d.txt"}));

        QVERIFY(store.hideAll());
        QVERIFY(store.history(10).isEmpty());
        QVERIFY(store.newestReceived(10).isEmpty());
        QVERIFY(store.newestReceivedAt(QStringLiteral("/r/d.txt")));
        const Peek peek(storeFile());
        // Five rows from the start and the repeated a.txt: hiding, even of everything, deletes
        // nothing.
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM transfers")).toInt(), 6);
    }

    // Rows recorded soon wait a moment for the ones after them: this store's reads and writes
    // see them at once, another program within the moment, and the store's end writes what
    // still waits.
    void rowsRecordedSoonReachTheFileTogether()
    {
        const QString count = QStringLiteral("SELECT count(*) FROM transfers");
        {
            TransferStore store(storeFile());
            const Peek peek(storeFile());
            store.recordReceivedSoon(received(QStringLiteral("/r/a.txt"), 30));
            store.recordSoon(sent(QStringLiteral("/home/u/b.txt"), 20));
            // Checked right after recording, before any call that reads from the store and before
            // the event loop runs, so both rows are still waiting.
            QCOMPARE(peek.value(count).toInt(), 0);
            // Reading through the store writes the waiting rows first. The count of 2 seen by the
            // other connection on the next line shows that they went to the file and were not
            // merely added to the answer.
            QCOMPARE(store.history(10).size(), 2);
            QCOMPARE(peek.value(count).toInt(), 2);

            store.recordReceivedSoon(received(QStringLiteral("/r/c.txt"), 10));
            QVERIFY(store.newestReceivedAt(QStringLiteral("/r/c.txt")));
            store.recordSoon(sent(QStringLiteral("/home/u/d.txt"), 9));
            // No call to the store comes in between here. The macro runs the event loop while it
            // polls, which lets the delayed write happen by itself: two earlier rows, c.txt and
            // d.txt make 4.
            QTRY_COMPARE_WITH_TIMEOUT(peek.value(count).toInt(), 4, 5000);

            // A row written at once comes after the ones that waited.
            store.recordSoon(sent(QStringLiteral("/home/u/e.txt"), 8));
            QVERIFY(store.record(request(HistoryEntry::Result::busy, 7)));
            const QList<HistoryEntry> rows = store.history(2);
            QCOMPARE(rows[0].result, HistoryEntry::Result::busy);
            QCOMPARE(rows[1].fileName, QStringLiteral("e.txt"));

            // Left waiting on purpose: nothing reads or writes through the store before the block
            // ends, so only its destructor can bring this row to the file.
            store.recordReceivedSoon(received(QStringLiteral("/r/f.txt"), 1));
            QVERIFY(store.problems().isEmpty());
        }
        const Peek peek(storeFile());
        // The files a.txt to f.txt and the one busy request make seven. The highest id belongs to
        // f.txt, so it was also the last one inserted.
        QCOMPARE(peek.value(count).toInt(), 7);
        QCOMPARE(peek.value(QStringLiteral("SELECT file_name FROM transfers ORDER BY id DESC")),
                 QVariant(QStringLiteral("f.txt")));
    }

    // A peer that asks again and again cannot grow the file without bound; files stay.
    void requestRowsAreBounded()
    {
        TransferStore store(storeFile());
        // Older than every request below, whose ages start at 4000 and fall. If rows were dropped
        // by age alone, this one would be the first to go.
        QVERIFY(store.record(sent(QStringLiteral("/home/u/b.txt"), 5000)));
        // Goes 20 past the limit, so the store has to drop older requests while recording still
        // succeeds each time.
        for (int i = 0; i < TransferStore::maxRequestRows + 20; ++i) {
            QVERIFY(store.record(request(HistoryEntry::Result::ended, 4000 - i)));
        }
        const Peek peek(storeFile());
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM transfers WHERE file_name = ''"))
                     .toInt(),
                 TransferStore::maxRequestRows);
        // Skips as many rows as there may be requests; the next and oldest one must be the sent
        // file, which the limit leaves alone.
        QCOMPARE(store.history(1, TransferStore::maxRequestRows).constFirst().fileName,
                 QStringLiteral("b.txt"));
    }

    // A full disk: told once, the file kept as it is (nothing moved aside), and written again
    // once there is room.
    void aFullDiskIsToldOnceAndTheFileKept()
    {
        const QString folder = QFileInfo(storeFile()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        // Has to be in place before the store opens, so that the database is created on the small
        // volume. Being declared first, it also outlives the store.
        const SmallVolume volume(folder, 512 * 1024);
        if (!volume.isActive()) {
            QSKIP("no mount namespace here for a volume of a known size");
        }
        TransferStore store(storeFile());
        QVERIFY(store.record(sent(QStringLiteral("/home/u/first.txt"), 100)));
        // Connected after the store was opened, so it counts only problems that arise while
        // running; those met on opening are read from problems().
        QSignalSpy problems(&store, &TransferStore::problemOccurred);
        const QString filler = folder + QStringLiteral("/filler");
        {
            QFile file(filler);
            QVERIFY(file.open(QIODevice::WriteOnly));
            const QByteArray block(4096, 'x');
            // The condition does all the work. write() alone may only fill QFile's buffer and
            // succeed on a full disk; flush() hands the block to the system and reports when there
            // is no room left.
            while (file.write(block) == block.size() && file.flush()) {
            }
        }
        const QString longError(4000, QLatin1Char('e'));
        int failed = 0;
        // 200 error texts of 4000 characters are 800,000 bytes, more than the whole volume of
        // 524,288, so some rows must fail whatever free space the database still had. The first
        // few may fit, which is why the check below asks only for more than zero.
        for (int i = 0; i < 200; ++i) {
            HistoryEntry entry = sent(QStringLiteral("/home/u/f%1.txt").arg(i), 50);
            entry.result = HistoryEntry::Result::failed;
            entry.error = longError;
            failed += store.record(entry) ? 0 : 1;
        }
        QVERIFY(failed > 0);
        // One signal however many of the rows failed.
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0][0].value<StoreProblem>().kind,
                 StoreProblem::Kind::historyNotRecorded);
        QCOMPARE(store.file(), storeFile());
        QVERIFY(QDir(folder).entryList({QStringLiteral("*.unreadable-*")}).isEmpty());

        QVERIFY(QFile::remove(filler));
        // The same store object writes again without being reopened.
        QVERIFY(store.record(sent(QStringLiteral("/home/u/last.txt"), 1)));
        QCOMPARE(store.history(1).constFirst().fileName, QStringLiteral("last.txt"));
        // At most 202 rows exist, so a limit of 1000 reaches the oldest, first.txt, recorded
        // before the disk was full.
        QCOMPARE(store.history(1000).constLast().fileName, QStringLiteral("first.txt"));
    }

    void aNewerFileIsLeftAsItIs()
    {
        QVERIFY(QDir().mkpath(QFileInfo(storeFile()).absolutePath()));
        {
            const Peek peek(storeFile());
            QVERIFY(peek.exec(QStringLiteral("PRAGMA user_version = 99")));
        }
        // Read after the other connection is closed and before the store opens, so that the
        // comparison at the end covers both opening and recording.
        const QByteArray before = [&] {
            QFile file(storeFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        TransferStore store(storeFile());
        QCOMPARE(store.problems().size(), 1);
        QCOMPARE(store.problems()[0].kind, StoreProblem::Kind::inMemory);
        QVERIFY2(store.problems()[0].detail.contains(QLatin1String("newer")),
                 qPrintable(store.problems()[0].detail));
        // An empty file name is how the store says that its record lives in memory only.
        QVERIFY(store.file().isEmpty());
        // Recorded for this run all the same.
        QVERIFY(store.recordReceived(received(QStringLiteral("/r/a.txt"), 1)));
        QCOMPARE(store.newestReceived(5).size(), 1);
        QFile file(storeFile());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
    }

    // A file that cannot be used goes aside, untouched, and a new one takes its place.
    void anUnusableFileIsMovedAsideAndANewOneStarted_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a database") << "garbage";
        QTest::newRow("a folder in its place") << "folder";
        QTest::newRow("the tables of something else") << "foreign";
    }
    void anUnusableFileIsMovedAsideAndANewOneStarted()
    {
        QFETCH(QString, kind);
        QVERIFY(QDir().mkpath(QFileInfo(storeFile()).absolutePath()));
        const QByteArray garbage(8192, 'x');
        if (kind == QLatin1String("garbage")) {
            writeBytes(storeFile(), garbage);
        } else if (kind == QLatin1String("folder")) {
            // Creates a folder with the very name of the store file, which SQLite cannot open as a
            // database.
            QVERIFY(QDir().mkpath(storeFile()));
        } else {
            const Peek peek(storeFile());
            // A valid database whose version is still 0, just like an older file that may be
            // migrated. Only the columns of its transfers table give it away.
            QVERIFY(peek.exec(QStringLiteral("CREATE TABLE transfers (other TEXT)")));
        }

        TransferStore store(storeFile());
        QCOMPARE(store.problems().size(), 1);
        const StoreProblem problem = store.problems()[0];
        QCOMPARE(problem.kind, StoreProblem::Kind::startedAnew);
        // For this kind of problem the detail begins with the path the old file was moved to. It
        // is used as a path below, so text added after it would break those checks.
        QVERIFY2(problem.detail.startsWith(storeFile() + QStringLiteral(".unreadable-")),
                 qPrintable(problem.detail));
        QCOMPARE(store.file(), storeFile());
        if (kind == QLatin1String("garbage")) {
            QFile aside(problem.detail);
            QVERIFY(aside.open(QIODevice::ReadOnly));
            QCOMPARE(aside.readAll(), garbage);
        } else {
            QVERIFY(QFileInfo::exists(problem.detail));
        }
        QVERIFY(store.recordReceived(received(QStringLiteral("/r/a.txt"), 1)));
        const Peek peek(storeFile());
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM transfers")).toInt(), 1);
    }

    // Found broken while running: moved aside then, and the file being recorded goes into the
    // new one.
    void aFileThatBreaksLaterIsReplacedThen()
    {
        TransferStore store(storeFile());
        QVERIFY(store.recordReceived(received(QStringLiteral("/r/a.txt"), 2)));
        QSignalSpy problems(&store, &TransferStore::problemOccurred);
        // In SQLite's write-ahead mode recent rows sit in the -wal file, with its index in -shm.
        // Damaging the main file alone could leave the store reading good pages from there. Side
        // files that do not exist are not created.
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(storeFile() + suffix)) {
                writeBytes(storeFile() + suffix, QByteArray(65536, '\xff'));
            }
        }
        // Has to succeed although the damage is met only now: the store changes files within this
        // call and writes the record to the new one.
        QVERIFY(store.recordReceived(received(QStringLiteral("/r/b.txt"), 1)));
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0][0].value<StoreProblem>().kind, StoreProblem::Kind::startedAnew);
        // The new file starts empty, so a.txt is no longer listed.
        QCOMPARE(namesOf(store.newestReceived(5)), QStringList{"b.txt"});
    }

    // No file can be made: the record lives in memory, and the user is told why.
    void anUnwritableFolderKeepsTheRecordInMemory()
    {
        const QString folder = QFileInfo(storeFile()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
        // Made before the store, so that the folder already refuses writes when the store first
        // tries to create its file.
        const ReadOnlyMount readOnly(folder);
        if (!readOnly.isActive()) {
            QSKIP("no mount namespace here for a read-only folder");
        }
        TransferStore store(storeFile());
        QCOMPARE(store.problems().size(), 1);
        QCOMPARE(store.problems()[0].kind, StoreProblem::Kind::inMemory);
        QVERIFY(store.file().isEmpty());
        QVERIFY(store.recordReceived(received(QStringLiteral("/r/a.txt"), 1)));
        QCOMPARE(store.newestReceived(5).size(), 1);
    }

    // A store file that can be read but no longer written, in a folder that is read-only too.
    void aReadOnlyFileInAReadOnlyFolderKeepsTheRecordInMemory()
    {
        {
            // Creates a sound file while the folder is still writable; the block closes it before
            // the folder becomes read-only.
            TransferStore store(storeFile());
            QVERIFY(store.recordReceived(received(QStringLiteral("/r/a.txt"), 1)));
        }
        const ReadOnlyBind readOnly(QFileInfo(storeFile()).absolutePath());
        if (!readOnly.isActive()) {
            QSKIP("no mount namespace here for a read-only folder");
        }
        TransferStore store(storeFile());
        QCOMPARE(store.problems().size(), 1);
        QCOMPARE(store.problems()[0].kind, StoreProblem::Kind::inMemory);
        QVERIFY2(store.problems()[0].detail.contains(QLatin1String("moved aside")),
                 qPrintable(store.problems()[0].detail));
        // A read-only folder does not allow renaming either, so the file is still at its own path.
        QVERIFY(QFileInfo::exists(storeFile()));
    }

    // The files found in the folder the first time are taken in once: regular files only,
    // never data still arriving, and never twice.
    void theFolderIsImportedOnce()
    {
        const QString folder = _dir->filePath(QStringLiteral("ShareFiles"));
        QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
        writeBytes(folder + QStringLiteral("/old.jpg"), "12345");
        writeBytes(folder + QStringLiteral("/.hidden"), "1");
        // Takes its name from the same function as data still arriving, so the test follows if
        // that naming changes.
        writeBytes(folder + QLatin1Char('/') + FileNames::temporaryName(QStringLiteral("x.bin")),
                   "1");
        writeBytes(folder + QStringLiteral("/known.txt"), "1");
        QVERIFY(QFile::link(folder + QStringLiteral("/old.jpg"), folder + QStringLiteral("/link")));
        // Opening a pipe for reading normally blocks until a writer comes, so an import that
        // opened whatever it finds could hang here.
        QVERIFY(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600) ==
                0);
        {
            TransferStore store(storeFile());
            QVERIFY(store.recordReceived(received(folder + QStringLiteral("/known.txt"), 1)));
            store.importOnce(folder);
            // The import goes on after importOnce() returns; this runs the event loop until it is
            // done.
            QCoro::waitFor(store.untilImported());
            QStringList names = namesOf(store.newestReceived(10));
            // The test does not fix the order of imported files, so it compares sorted names. The
            // link, the pipe and the temporary file must be absent.
            names.sort();
            QCOMPARE(names, QStringList({".hidden", "known.txt", "old.jpg"}));
            QCOMPARE(store.newestReceivedAt(folder + QStringLiteral("/old.jpg"))->identity,
                     *FileIdentity::of(folder + QStringLiteral("/old.jpg")));
            // Nothing tells who sent a file that was merely found, so its peer stays empty. The
            // known.txt recorded before the import keeps "studio", so the import put no newer
            // record over it.
            QVERIFY(store.newestReceivedAt(folder + QStringLiteral("/old.jpg"))->peerName.isEmpty());
            QCOMPARE(store.newestReceivedAt(folder + QStringLiteral("/known.txt"))->peerName,
                     QStringLiteral("studio"));
        }
        writeBytes(folder + QStringLiteral("/later.txt"), "1");
        TransferStore store(storeFile());
        store.importOnce(folder);
        QCoro::waitFor(store.untilImported());
        // The store is a new object, so the fact that the import was done must come from the file.
        // The count stays at three without later.txt.
        QCOMPARE(store.newestReceived(10).size(), 3);
        QVERIFY(!store.newestReceivedAt(folder + QStringLiteral("/later.txt")));
    }

    // A large folder is read a part at a time.
    void aLargeImportLeavesTheEventLoopTurns()
    {
        const QString folder = _dir->filePath(QStringLiteral("ShareFiles"));
        QVERIFY(QDir().mkpath(folder));
        for (int i = 0; i < 1000; ++i) {
            writeBytes(folder + QStringLiteral("/f%1").arg(i), "1");
        }
        TransferStore store(storeFile());
        // Connected before the import starts, so that its end cannot be missed.
        QSignalSpy finished(&store, &TransferStore::importFinished);
        store.importOnce(folder);
        // Still zero right after the call: the work is left to later turns of the event loop,
        // which wait() then runs.
        QCOMPARE(finished.size(), 0);
        QVERIFY(finished.wait());
        // The limit is above the number of files, so an entry taken in under a wrong extra path
        // would show in the count.
        QCOMPARE(store.newestReceived(2000).size(), 1000);
    }
};

// Makes a core application without a display. The event loop it provides is needed by the delayed
// writes, the import and the signal spies.
QTEST_GUILESS_MAIN(TestTransferStore)
#include "tst_transfer_store.moc"
