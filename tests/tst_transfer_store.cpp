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
        _name = QStringLiteral("peek-%1").arg(++made);
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _name);
        db.setDatabaseName(file);
        db.open();
    }
    ~Peek() { QSqlDatabase::removeDatabase(_name); }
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

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

} // namespace

class TestTransferStore : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;
    QString storeFile() const { return _dir->filePath(QStringLiteral("data/transfers.sqlite")); }

private Q_SLOTS:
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
        QCOMPARE(namesOf(newest), QStringList({"a.txt", "c.txt", "b.txt"}));
        QCOMPARE(newest[0].peerName, QStringLiteral("laptop"));
        QCOMPARE(newest[0].peerAddress, QStringLiteral("10.0.0.7"));
        QCOMPARE(newest[0].batchId, QStringLiteral("17-0"));
        QCOMPARE(newest[0].identity, (FileIdentity{.size = 10, .modifiedNs = 10'000, .inode = 7,
                                                   .device = 9}));
        QCOMPARE(namesOf(store.newestReceived(2, 1)), QStringList({"c.txt", "b.txt"}));
        QCOMPARE(store.newestReceivedAt(QStringLiteral("/r/a.txt"))->peerName,
                 QStringLiteral("laptop"));
        QVERIFY(!store.newestReceivedAt(QStringLiteral("/r/none")));

        const Peek peek(storeFile());
        QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(),
                 TransferStore::schemaVersion);
        QCOMPARE(peek.value(QStringLiteral("SELECT count(*) FROM transfers")).toInt(), 4);
    }

    // Paths and names are data, whatever they hold.
    void textIsBoundNeverPasted()
    {
        TransferStore store(storeFile());
        const QString path = QStringLiteral("/r/'); DROP TABLE transfers; --.txt");
        QVERIFY(store.recordReceived(received(path, 5, QStringLiteral("x' OR '1'='1"))));
        QCOMPARE(store.newestReceivedAt(path)->peerName, QStringLiteral("x' OR '1'='1"));
        QCOMPARE(store.newestReceived(5).size(), 1);
    }

    // An older file is brought to the current schema; what it holds besides stays.
    void anOlderFileIsMigrated()
    {
        QVERIFY(QDir().mkpath(QFileInfo(storeFile()).absolutePath()));
        {
            const Peek peek(storeFile());
            QVERIFY(peek.exec(QStringLiteral("CREATE TABLE notes (text TEXT)")));
            QVERIFY(peek.exec(QStringLiteral("INSERT INTO notes VALUES ('kept')")));
            QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(), 0);
        }
        TransferStore store(storeFile());
        QVERIFY(store.problems().isEmpty());
        QVERIFY(store.recordReceived(received(QStringLiteral("/r/a.txt"), 1)));
        const Peek peek(storeFile());
        QCOMPARE(peek.value(QStringLiteral("PRAGMA user_version")).toInt(), 1);
        QCOMPARE(peek.value(QStringLiteral("SELECT text FROM notes")).toString(),
                 QStringLiteral("kept"));
    }

    void aNewerFileIsLeftAsItIs()
    {
        QVERIFY(QDir().mkpath(QFileInfo(storeFile()).absolutePath()));
        {
            const Peek peek(storeFile());
            QVERIFY(peek.exec(QStringLiteral("PRAGMA user_version = 99")));
        }
        const QByteArray before = [&] {
            QFile file(storeFile());
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        TransferStore store(storeFile());
        QCOMPARE(store.problems().size(), 1);
        QCOMPARE(store.problems()[0].kind, StoreProblem::Kind::inMemory);
        QVERIFY2(store.problems()[0].detail.contains(QLatin1String("newer")),
                 qPrintable(store.problems()[0].detail));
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
            QVERIFY(QDir().mkpath(storeFile()));
        } else {
            const Peek peek(storeFile());
            QVERIFY(peek.exec(QStringLiteral("CREATE TABLE transfers (other TEXT)")));
        }

        TransferStore store(storeFile());
        QCOMPARE(store.problems().size(), 1);
        const StoreProblem problem = store.problems()[0];
        QCOMPARE(problem.kind, StoreProblem::Kind::startedAnew);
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
        for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(storeFile() + suffix)) {
                writeBytes(storeFile() + suffix, QByteArray(65536, '\xff'));
            }
        }
        QVERIFY(store.recordReceived(received(QStringLiteral("/r/b.txt"), 1)));
        QCOMPARE(problems.size(), 1);
        QCOMPARE(problems[0][0].value<StoreProblem>().kind, StoreProblem::Kind::startedAnew);
        QCOMPARE(namesOf(store.newestReceived(5)), QStringList{"b.txt"});
    }

    // No file can be made: the record lives in memory, and the user is told why.
    void anUnwritableFolderKeepsTheRecordInMemory()
    {
        const QString folder = QFileInfo(storeFile()).absolutePath();
        QVERIFY(QDir().mkpath(folder));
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
        writeBytes(folder + QLatin1Char('/') + FileNames::temporaryName(QStringLiteral("x.bin")),
                   "1");
        writeBytes(folder + QStringLiteral("/known.txt"), "1");
        QVERIFY(QFile::link(folder + QStringLiteral("/old.jpg"), folder + QStringLiteral("/link")));
        QVERIFY(::mkfifo(QFile::encodeName(folder + QStringLiteral("/pipe")).constData(), 0600) ==
                0);
        {
            TransferStore store(storeFile());
            QVERIFY(store.recordReceived(received(folder + QStringLiteral("/known.txt"), 1)));
            store.importOnce(folder);
            QCoro::waitFor(store.untilImported());
            QStringList names = namesOf(store.newestReceived(10));
            names.sort();
            QCOMPARE(names, QStringList({".hidden", "known.txt", "old.jpg"}));
            QCOMPARE(store.newestReceivedAt(folder + QStringLiteral("/old.jpg"))->identity,
                     *FileIdentity::of(folder + QStringLiteral("/old.jpg")));
            QVERIFY(store.newestReceivedAt(folder + QStringLiteral("/old.jpg"))->peerName.isEmpty());
            QCOMPARE(store.newestReceivedAt(folder + QStringLiteral("/known.txt"))->peerName,
                     QStringLiteral("studio"));
        }
        writeBytes(folder + QStringLiteral("/later.txt"), "1");
        TransferStore store(storeFile());
        store.importOnce(folder);
        QCoro::waitFor(store.untilImported());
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
        QSignalSpy finished(&store, &TransferStore::importFinished);
        store.importOnce(folder);
        QCOMPARE(finished.size(), 0);
        QVERIFY(finished.wait());
        QCOMPARE(store.newestReceived(2000).size(), 1000);
    }
};

QTEST_GUILESS_MAIN(TestTransferStore)
#include "tst_transfer_store.moc"
