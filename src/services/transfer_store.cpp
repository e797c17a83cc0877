/*
 * Keeps the record of transfers in a SQLite database, on disk or in memory, and hands it back as
 * history or as received files. Rows are written at once or wait in a queue that a timer, a full
 * queue, a read or the destructor empties in one transaction. Inserts run through write(), which
 * on a broken file has it moved aside, opens a new one and tries once more. Where no file can be
 * used the same schema lives in memory, and an empty _file marks that state. What goes wrong is
 * collected and signalled through report(). The import of an existing folder is a coroutine that
 * pauses between batches, so the store can change or vanish while it waits.
 */
#include "transfer_store.h"

#include "utils/file_names.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QVariant>

#include <array>
#include <vector>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace {

// SQLite's primary result codes that say the file itself is unusable, rather than busy or full.
constexpr int sqliteError = 1;
constexpr int sqlitePerm = 3;
constexpr int sqliteReadOnly = 8;
constexpr int sqliteIoErr = 10;
constexpr int sqliteCorrupt = 11;
constexpr int sqliteCantOpen = 14;
constexpr int sqliteNotADatabase = 26;

// The presence of a row with this name in facts is what stops a second import. With another text
// here, stores that have already imported would import again.
constexpr QLatin1String defaultFolderImported{"default_folder_imported"};
// How long a row may wait for the ones after it, and how many may wait: a fifth of a second of
// history at most, and one transaction for hundreds of small files.
constexpr auto pendingDelay = 200ms;
constexpr qsizetype maxPendingRows = 1000;
// Folder entries read between two turns of the event loop during the import.
constexpr int entriesPerTurn = 256;

// Each step takes the schema from the version of its index to the next.
const std::array<std::vector<const char *>, TransferStore::schemaVersion> migrations{{
    {
        "CREATE TABLE transfers ("
        " id INTEGER PRIMARY KEY,"
        " time INTEGER NOT NULL," // milliseconds since the epoch
        " direction TEXT NOT NULL CHECK (direction IN ('received')),"
        " peer_name TEXT, peer_address TEXT, batch_id TEXT,"
        " file_name TEXT NOT NULL, path TEXT NOT NULL,"
        " size INTEGER NOT NULL, modified_ns INTEGER NOT NULL,"
        " inode INTEGER NOT NULL, device INTEGER NOT NULL)",
        "CREATE INDEX transfers_by_time ON transfers (direction, time DESC, id DESC)",
        "CREATE INDEX transfers_by_path ON transfers (path, id)",
        // What happened once in the store's life.
        "CREATE TABLE facts (name TEXT PRIMARY KEY, value TEXT)",
    },
    {
        // Sent files, results and requests that never became a transfer; rows can be hidden.
        // SQLite cannot widen a CHECK in place: the table is made anew and the rows copied.
        "CREATE TABLE transfers_2 ("
        " id INTEGER PRIMARY KEY,"
        " time INTEGER NOT NULL,"
        " direction TEXT NOT NULL CHECK (direction IN ('received', 'sent')),"
        " result TEXT NOT NULL CHECK (result IN ('completed', 'failed', 'cancelled', 'refused',"
        " 'timed_out', 'busy', 'ended')),"
        " error TEXT NOT NULL DEFAULT '',"
        " peer_name TEXT, peer_address TEXT, batch_id TEXT,"
        " file_name TEXT NOT NULL, path TEXT NOT NULL,"
        " size INTEGER NOT NULL, modified_ns INTEGER NOT NULL DEFAULT 0,"
        " inode INTEGER NOT NULL DEFAULT 0, device INTEGER NOT NULL DEFAULT 0,"
        " hidden INTEGER NOT NULL DEFAULT 0)",
        "INSERT INTO transfers_2 (id, time, direction, result, peer_name, peer_address, batch_id,"
        " file_name, path, size, modified_ns, inode, device)"
        " SELECT id, time, direction, 'completed', peer_name, peer_address, batch_id, file_name,"
        " path, size, modified_ns, inode, device FROM transfers",
        "DROP TABLE transfers",
        "ALTER TABLE transfers_2 RENAME TO transfers",
        "CREATE INDEX transfers_by_time ON transfers (direction, time DESC, id DESC)",
        "CREATE INDEX transfers_by_path ON transfers (path, id)",
        "CREATE INDEX transfers_newest ON transfers (time DESC, id DESC)",
        "CREATE INDEX transfers_requests ON transfers (id) WHERE file_name = ''",
    },
}};

// SQLite's extended codes carry the primary code in their low byte: 266, a failed read, is 10 +
// 256, and 266 & 0xff gives 10. An error without a numeric code becomes 0, which fileIsUnusable()
// does not count as a broken file.
int primaryCode(const QSqlError &error)
{
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return ok ? (code & 0xff) : 0;
}

// A yes here lets startAnew() move the user's file away, so codes that may pass, such as 5 (busy)
// and 13 (full), must stay in the default branch.
bool fileIsUnusable(int code)
{
    switch (code) {
    case sqliteError:
    case sqlitePerm:
    case sqliteReadOnly:
    case sqliteIoErr:
    case sqliteCorrupt:
    case sqliteCantOpen:
    case sqliteNotADatabase:
        return true;
    default:
        return false;
    }
}

QString errorText(const QSqlError &error)
{
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

// "path.unreadable-20240101-120000", then "-2", "-3"... when taken.
QString asideName(const QString &file)
{
    const QString stem =
        file + QStringLiteral(".unreadable-") +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString candidate = stem;
    // exists() follows links and answers no for a dangling one, so isSymLink() is asked too;
    // otherwise the rename would replace that link.
    for (int n = 2; QFileInfo(candidate).exists() || QFileInfo(candidate).isSymLink(); ++n) {
        candidate = stem + QLatin1Char('-') + QString::number(n);
    }
    return candidate;
}

// Also a folder in the file's place. Answers the system's reason when it fails.
std::optional<QString> renamePath(const QString &from, const QString &to)
{
    if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) {
        return std::nullopt;
    }
    return QString::fromLocal8Bit(std::strerror(errno));
}

// Reads by position, so the order must match selectColumns, and the query must already stand on a
// row. SQLite integers are signed 64-bit: an inode above that range was stored as a negative
// number and the cast brings the same bits back.
StoredFile storedFileOf(const QSqlQuery &query)
{
    return {.time = QDateTime::fromMSecsSinceEpoch(query.value(0).toLongLong()),
            .peerName = query.value(1).toString(),
            .peerAddress = query.value(2).toString(),
            .batchId = query.value(3).toString(),
            .fileName = query.value(4).toString(),
            .path = query.value(5).toString(),
            .identity = {.size = query.value(6).toLongLong(),
                         .modifiedNs = query.value(7).toLongLong(),
                         .inode = static_cast<quint64>(query.value(8).toLongLong()),
                         .device = static_cast<quint64>(query.value(9).toLongLong())}};
}

constexpr QLatin1String selectColumns{
    "SELECT time, peer_name, peer_address, batch_id, file_name, path, size, modified_ns, inode,"
    " device FROM transfers AS t "};
// Only the newest record of a path stands for the file there now.
constexpr QLatin1String newestOfItsPath{
    " t.id = (SELECT MAX(n.id) FROM transfers AS n WHERE n.path = t.path AND n.direction = "
    "'received' AND n.result = 'completed')"};

// readHistory() reads these by position; a column added or moved here must be changed there too.
constexpr QLatin1String historyColumns{
    "SELECT id, time, direction, result, error, peer_name, peer_address, batch_id, file_name,"
    " path, size FROM transfers "};

// Written as INSERT ... SELECT rather than VALUES so that importOnce() can append a WHERE clause.
// The ten placeholders are filled by bindReceived() in this order.
constexpr QLatin1String insertReceivedSql{
    "INSERT INTO transfers (time, direction, result, peer_name, peer_address, batch_id, file_name,"
    " path, size, modified_ns, inode, device)"
    " SELECT ?, 'received', 'completed', ?, ?, ?, ?, ?, ?, ?, ?, ?"};
constexpr QLatin1String receivedFiles{"t.direction = 'received' AND t.result = 'completed'"};

void bindReceived(QSqlQuery &query, const StoredFile &file)
{
    query.addBindValue(file.time.toMSecsSinceEpoch());
    query.addBindValue(file.peerName);
    query.addBindValue(file.peerAddress);
    query.addBindValue(file.batchId);
    query.addBindValue(file.fileName);
    query.addBindValue(file.path);
    query.addBindValue(file.identity.size);
    query.addBindValue(file.identity.modifiedNs);
    query.addBindValue(static_cast<qint64>(file.identity.inode));
    query.addBindValue(static_cast<qint64>(file.identity.device));
}

} // namespace

// An empty path asks for a record in memory and is no problem to report; a path that cannot be
// used ends in memory as well, but with a report.
TransferStore::TransferStore(QString file, QObject *parent)
    : QObject(parent)
{
    _pendingTimer.setSingleShot(true);
    _pendingTimer.setInterval(pendingDelay);
    connect(&_pendingTimer, &QTimer::timeout, this, &TransferStore::writePending);
    if (file.isEmpty()) {
        openInMemory();
        return;
    }
    // SQLite creates a missing file but not a missing folder.
    if (!QDir().mkpath(QFileInfo(file).absolutePath())) {
        openInMemory();
        report({.kind = StoreProblem::Kind::inMemory,
                .detail = QStringLiteral("cannot create folder %1")
                              .arg(QFileInfo(file).absolutePath())});
        return;
    }
    if (const std::optional<Failure> failure = openFile(file)) {
        startAnew(*failure);
    }
}

// Rows still queued would be lost with the timer, so they are written while the connection is
// open.
TransferStore::~TransferStore()
{
    writePending();
    close();
}

QString TransferStore::defaultFile()
{
    // The window's own data folder (AppDataLocation, named for "Skimlane"), whichever program
    // asks: the command-line tool runs under another name.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Skimlane/transfers.sqlite");
}

// The order matters: Qt wants no QSqlDatabase handle or query left on a connection when it is
// removed, so _db is replaced by an empty handle first. For the same reason the insert methods
// keep their queries local, gone before write() can call startAnew().
void TransferStore::close()
{
    if (_connectionName.isEmpty()) {
        return;
    }
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_connectionName);
    _connectionName.clear();
}

// On failure the connection is left as it is; the caller goes on to startAnew() or openInMemory(),
// which close it.
std::optional<TransferStore::Failure> TransferStore::openFile(const QString &file)
{
    // Qt's connection names are global to the process. The counter gives each opening its own, so
    // that two stores do not replace each other's connection.
    static int connections = 0;
    close();
    _connectionName = QStringLiteral("skimlane-store-%1").arg(++connections);
    _db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
    if (!_db.isValid()) {
        return Failure{.text = QStringLiteral("the SQLite driver of Qt SQL is missing")};
    }
    _db.setDatabaseName(file);
    // Another copy of the program may be writing: wait for it a little.
    _db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
    // SQLite reads the file lazily, so a file that is no database usually passes here and is found
    // out by the first statements in migrate().
    if (!_db.open()) {
        return Failure{.code = primaryCode(_db.lastError()), .text = errorText(_db.lastError())};
    }
    // From here on the store counts as being on disk, which write() checks before it moves a file
    // aside.
    _file = file;
    if (std::optional<Failure> failure = migrate()) {
        return failure;
    }
    // Cheap commits; a failure here only costs speed. Set only on a file of our own schema.
    QSqlQuery pragmas(_db);
    // This mode keeps "-wal" and "-shm" files beside the database, which startAnew() has to move
    // along with it.
    pragmas.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragmas.exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    return std::nullopt;
}

void TransferStore::openInMemory()
{
    static int connections = 0;
    close();
    // With no file name write() never tries to move anything aside; a failed insert is then simply
    // returned.
    _file.clear();
    _connectionName = QStringLiteral("skimlane-memory-store-%1").arg(++connections);
    _db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), _connectionName);
    _db.setDatabaseName(QStringLiteral(":memory:"));
    if (_db.open()) {
        migrate();
    }
}

// The error is copied first, because running ROLLBACK on the same query replaces its last error.
// When BEGIN itself failed there is nothing to roll back, and the result of that statement is
// ignored.
TransferStore::Failure TransferStore::rolledBack(QSqlQuery &query)
{
    const Failure failure{.code = primaryCode(query.lastError()),
                          .text = errorText(query.lastError())};
    query.exec(QStringLiteral("ROLLBACK"));
    return failure;
}

// All steps and the new version number share one transaction, so an error or a crash midway leaves
// the old schema with its old number. Since the lock is taken before the version is read, a second
// program opening the same file waits and then sees the finished schema.
std::optional<TransferStore::Failure> TransferStore::migrate()
{
    QSqlQuery query(_db);
    // Taking the write lock first also finds a file that can be read but not written.
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        return rolledBack(query);
    }
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        return rolledBack(query);
    }
    // A new file reads 0 and runs every step; one at version 1 starts with migrations[1] and keeps
    // its rows.
    const int version = query.value(0).toInt();
    if (version > schemaVersion) {
        // Nothing has been changed yet. The newer flag makes startAnew() leave this file where it
        // is, for the program that can read it.
        query.exec(QStringLiteral("ROLLBACK"));
        return Failure{.text = QStringLiteral("it was made by a newer version (schema %1)")
                                   .arg(version),
                       .newer = true};
    }
    for (int step = version; step < schemaVersion; ++step) {
        for (const char *statement : migrations[static_cast<std::size_t>(step)]) {
            if (statement && !query.exec(QLatin1String(statement))) {
                return rolledBack(query);
            }
        }
    }
    // A number of our own, never outside text: PRAGMA takes no bound values.
    if (!query.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion)) ||
        !query.exec(QStringLiteral("COMMIT"))) {
        return rolledBack(query);
    }
    return std::nullopt;
}

// Either the file is kept and the record goes on in memory, or it is renamed and a fresh one
// opened in its place. A second failure ends in memory, so this does not loop.
void TransferStore::startAnew(const Failure &failure)
{
    // Taken before close(), which drops the handle and its name. _file is still empty when the
    // very first opening failed, and then the connection knows the path.
    const QString file = _file.isEmpty() ? _db.databaseName() : _file;
    close();
    qInfo().noquote() << QStringLiteral("Transfer record %1 unusable: %2").arg(file, failure.text);
    // A newer schema, a busy file or a full disk says nothing against the content, so such a file
    // is not touched.
    if (failure.newer || !fileIsUnusable(failure.code)) {
        openInMemory();
        report({.kind = StoreProblem::Kind::inMemory, .detail = failure.text});
        return;
    }
    const QString aside = asideName(file);
    if (const std::optional<QString> refused = renamePath(file, aside)) {
        openInMemory();
        report({.kind = StoreProblem::Kind::inMemory,
                .detail = QStringLiteral("%1; it could not be moved aside (%2)")
                              .arg(failure.text, *refused)});
        return;
    }
    // The journals belong to the old file; a new file must not take them over.
    for (const QLatin1String suffix : {QLatin1String("-wal"), QLatin1String("-shm")}) {
        if (QFileInfo::exists(file + suffix) && renamePath(file + suffix, aside + suffix)) {
            // Deleting is the fallback when the journal cannot be renamed: left beside the new
            // database, it would be taken for that one's journal.
            QFile::remove(file + suffix);
        }
    }
    if (const std::optional<Failure> again = openFile(file)) {
        openInMemory();
        report({.kind = StoreProblem::Kind::inMemory, .detail = again->text});
        return;
    }
    // Here detail is the new path of the old file, not an error text.
    report({.kind = StoreProblem::Kind::startedAnew, .detail = aside});
}

// Problems are kept as well as signalled, because those found in the constructor are emitted
// before anyone can have connected.
void TransferStore::report(StoreProblem problem)
{
    qInfo().noquote() << QStringLiteral("Transfer record: %1").arg(problem.detail);
    _problems.append(problem);
    Q_EMIT problemOccurred(_problems.constLast());
}

// Opens no transaction itself: called from recordReceived() the statement commits on its own,
// called from insertAll() it belongs to the transaction there.
std::optional<TransferStore::Failure> TransferStore::insertReceived(const StoredFile &file)
{
    QSqlQuery query(_db);
    query.prepare(insertReceivedSql);
    bindReceived(query, file);
    if (!query.exec()) {
        return Failure{.code = primaryCode(query.lastError()),
                       .text = errorText(query.lastError())};
    }
    return std::nullopt;
}

// The attempt may run twice, so it must leave nothing behind when it fails and make its queries
// anew each time. With code 11 (corrupt), for example, the file is moved aside and the same rows
// go into the new one. If that ended in memory, the second attempt can still succeed and no
// failure is returned.
std::optional<TransferStore::Failure>
TransferStore::write(const std::function<std::optional<Failure>()> &attempt)
{
    std::optional<Failure> failure = attempt();
    // Found broken only now: moved aside, and the row goes into the new one. A full disk is not
    // a broken file: it is told, and the file kept.
    if (failure && !_file.isEmpty() && fileIsUnusable(failure->code)) {
        startAnew(*failure);
        failure = attempt();
    }
    return failure;
}

bool TransferStore::recordReceived(const StoredFile &file)
{
    // Queued rows go first so that ids follow the order of the calls; the newest record of a path
    // is the one with the highest id.
    writePending();
    const std::optional<Failure> failure = write([&] { return insertReceived(file); });
    if (failure) {
        report({.kind = StoreProblem::Kind::notRecorded,
                .detail = failure->text,
                .fileName = file.fileName});
        return false;
    }
    return true;
}

// Needs a transaction around it, since a row without a file name brings a second statement that
// trims the old ones.
std::optional<TransferStore::Failure> TransferStore::insertRow(const HistoryEntry &entry)
{
    QSqlQuery query(_db);
    const auto failed = [&query] {
        return Failure{.code = primaryCode(query.lastError()),
                       .text = errorText(query.lastError())};
    };
    query.prepare(QStringLiteral(
        "INSERT INTO transfers (time, direction, result, error, peer_name, peer_address,"
        " batch_id, file_name, path, size) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"));
    query.addBindValue(entry.time.toMSecsSinceEpoch());
    query.addBindValue(HistoryNames::direction(entry.direction));
    query.addBindValue(HistoryNames::result(entry.result));
    // A null text would be bound as NULL.
    const auto text = [](const QString &value) { return value.isNull() ? QString(u""_s) : value; };
    query.addBindValue(text(entry.error));
    // The peer and batch columns accept NULL, so these texts are bound as they are, unlike the NOT
    // NULL ones.
    query.addBindValue(entry.peerName);
    query.addBindValue(entry.peerAddress);
    query.addBindValue(entry.batchId);
    query.addBindValue(text(entry.fileName));
    query.addBindValue(text(entry.path));
    query.addBindValue(entry.size);
    if (!query.exec()) {
        return failed();
    }
    // Rows without a file name are kept only up to maxRequestRows. With a limit of 3 and ids 1 to
    // 5, OFFSET 3 from the newest lands on id 2, and ids 2 and 1 go. With no more rows than the
    // limit the subquery is NULL and nothing is deleted.
    if (entry.fileName.isEmpty()) {
        query.prepare(QStringLiteral(
            "DELETE FROM transfers WHERE file_name = '' AND id <= (SELECT id FROM transfers"
            " WHERE file_name = '' ORDER BY id DESC LIMIT 1 OFFSET ?)"));
        query.addBindValue(maxRequestRows);
        if (!query.exec()) {
            return failed();
        }
    }
    return std::nullopt;
}

// Goes through insertAll() even for one row, to put the insert and the trimming into one
// transaction.
std::optional<TransferStore::Failure> TransferStore::insert(const HistoryEntry &entry)
{
    return insertAll({entry});
}

// All rows or none: the first failure rolls back those before it, which lets write() repeat the
// whole list without making duplicates.
std::optional<TransferStore::Failure> TransferStore::insertAll(const QList<Row> &rows)
{
    QSqlQuery query(_db);
    if (!query.exec(QStringLiteral("BEGIN IMMEDIATE"))) {
        return rolledBack(query);
    }
    for (const Row &row : rows) {
        const std::optional<Failure> failure = std::holds_alternative<StoredFile>(row)
                                                   ? insertReceived(std::get<StoredFile>(row))
                                                   : insertRow(std::get<HistoryEntry>(row));
        if (failure) {
            query.exec(QStringLiteral("ROLLBACK"));
            return failure;
        }
    }
    if (!query.exec(QStringLiteral("COMMIT"))) {
        return rolledBack(query);
    }
    return std::nullopt;
}

// A running timer is not restarted, so steady arrivals cannot put off the write: rows queued at 0,
// 50 and 150 ms are all written at about 200 ms. The row that fills the queue is written at once,
// with those before it.
void TransferStore::queue(Row row)
{
    _pending.append(std::move(row));
    if (_pending.size() >= maxPendingRows) {
        writePending();
    } else if (!_pendingTimer.isActive()) {
        _pendingTimer.start();
    }
}

// Nothing is returned because the write comes later; a failure reaches the caller only through
// report().
void TransferStore::recordReceivedSoon(const StoredFile &file)
{
    queue(file);
}

void TransferStore::recordSoon(const HistoryEntry &entry)
{
    queue(entry);
}

void TransferStore::writePending()
{
    // This is also called directly, by reads and immediate writes, while the timer may still be
    // running.
    _pendingTimer.stop();
    if (_pending.isEmpty()) {
        return;
    }
    // The queue is emptied before anything is written or reported. A listener that calls back into
    // the store then finds no rows to write twice, and rows it queues wait for the next round.
    // Rows that fail are dropped, not queued again.
    const QList<Row> rows = std::exchange(_pending, {});
    const std::optional<Failure> failure = write([&] { return insertAll(rows); });
    if (!failure) {
        recorded();
        return;
    }
    // Each received file is reported by name, while history rows share one report however many
    // were lost.
    bool history = false;
    for (const Row &row : rows) {
        if (const StoredFile *file = std::get_if<StoredFile>(&row)) {
            report({.kind = StoreProblem::Kind::notRecorded,
                    .detail = failure->text,
                    .fileName = file->fileName});
        } else {
            history = true;
        }
    }
    if (history) {
        tellHistoryFailure(*failure);
    }
}

bool TransferStore::record(const HistoryEntry &entry)
{
    writePending();
    const std::optional<Failure> failure = write([&] { return insert(entry); });
    if (!failure) {
        recorded();
        return true;
    }
    tellHistoryFailure(*failure);
    return false;
}

// Only the first of a run of failures is reported, later ones just go to the log. After a success
// recorded() clears the flag, so fail, fail, success, fail gives two reports.
void TransferStore::tellHistoryFailure(const Failure &failure)
{
    if (!_historyFailureTold) {
        _historyFailureTold = true;
        report({.kind = StoreProblem::Kind::historyNotRecorded, .detail = failure.text});
    } else {
        qInfo().noquote() << QStringLiteral("Transfer record: %1").arg(failure.text);
    }
}

void TransferStore::recorded()
{
    _historyFailureTold = false;
}

// Counts rows from the newest, so rows recorded between two calls shift the pages; historyAfter()
// continues from a known row instead.
QList<HistoryEntry> TransferStore::history(int count, int offset)
{
    writePending();
    QSqlQuery query(_db);
    query.setForwardOnly(true);
    query.prepare(historyColumns +
                  QLatin1String("WHERE hidden = 0 ORDER BY time DESC, id DESC LIMIT ? OFFSET ?"));
    query.addBindValue(count);
    query.addBindValue(offset);
    return readHistory(query);
}

// Continues below the given row in the order time, then id, so both must be those of a row already
// read. After time 100, id 7 come (100, 6) and (99, 9), but not (100, 8), which stands above it.
QList<HistoryEntry> TransferStore::historyAfter(const HistoryEntry &row, int count)
{
    writePending();
    QSqlQuery query(_db);
    query.setForwardOnly(true);
    // "time <= ?" lets the index on (time, id) start at the row.
    query.prepare(historyColumns +
                  QLatin1String("WHERE hidden = 0 AND time <= ? AND (time < ? OR id < ?)"
                                " ORDER BY time DESC, id DESC LIMIT ?"));
    const qint64 time = row.time.toMSecsSinceEpoch();
    query.addBindValue(time);
    query.addBindValue(time);
    query.addBindValue(row.id);
    query.addBindValue(count);
    return readHistory(query);
}

// A failed query gives an empty list, which the caller cannot tell from an empty record. A row
// whose direction or result has an unknown name is still listed, as received or failed.
QList<HistoryEntry> TransferStore::readHistory(QSqlQuery &query)
{
    QList<HistoryEntry> entries;
    if (!query.exec()) {
        qInfo().noquote() << QLatin1String("Failed to read the transfer record: ") +
                                 errorText(query.lastError());
        return entries;
    }
    while (query.next()) {
        entries.append(
            {.id = query.value(0).toLongLong(),
             .time = QDateTime::fromMSecsSinceEpoch(query.value(1).toLongLong(), Qt::UTC),
             .direction = HistoryNames::directionNamed(query.value(2).toString())
                              .value_or(HistoryEntry::Direction::received),
             .result = HistoryNames::resultNamed(query.value(3).toString())
                           .value_or(HistoryEntry::Result::failed),
             .error = query.value(4).toString(),
             .peerName = query.value(5).toString(),
             .peerAddress = query.value(6).toString(),
             .batchId = query.value(7).toString(),
             .fileName = query.value(8).toString(),
             .path = query.value(9).toString(),
             .size = query.value(10).toLongLong()});
    }
    return entries;
}

// Runs the statement once for each value, or once without values when the list is empty, all in
// one transaction: one failure undoes the rest. Unlike write() it leaves a broken file in place
// and only reports.
bool TransferStore::change(const QString &sql, const QVariantList &values)
{
    writePending();
    QSqlQuery query(_db);
    bool ok = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    if (ok) {
        ok = query.prepare(sql);
        for (const QVariant &value : values) {
            if (!ok) {
                break;
            }
            // The statement is prepared once and takes a single placeholder, rebound at position 0
            // in each round.
            query.bindValue(0, value);
            ok = query.exec();
        }
        if (values.isEmpty() && ok) {
            ok = query.exec();
        }
    }
    if (ok && query.exec(QStringLiteral("COMMIT"))) {
        return true;
    }
    // Read before ROLLBACK runs on the same query and replaces the error.
    const QString text = errorText(query.lastError());
    query.exec(QStringLiteral("ROLLBACK"));
    report({.kind = StoreProblem::Kind::historyNotRecorded, .detail = text});
    return false;
}

// An empty list is answered here, since change() takes it as "run once". Ids that match no row are
// no failure.
bool TransferStore::hide(const QList<qint64> &ids)
{
    QVariantList values;
    for (const qint64 id : ids) {
        values.append(id);
    }
    return values.isEmpty() ||
           change(QStringLiteral("UPDATE transfers SET hidden = 1 WHERE id = ?"), values);
}

// Hides every received row of a path, older ones included. The rows stay in the table, so
// newestReceivedAt() still finds them.
bool TransferStore::hideReceived(const QStringList &paths)
{
    QVariantList values;
    for (const QString &path : paths) {
        values.append(path);
    }
    return values.isEmpty() ||
           change(QStringLiteral(
                      "UPDATE transfers SET hidden = 1 WHERE path = ? AND direction = 'received'"),
                  values);
}

bool TransferStore::hideAll()
{
    return change(QStringLiteral("UPDATE transfers SET hidden = 1 WHERE hidden = 0"), {});
}

// Hidden rows still count when the newest record of a path is chosen. If a path has ids 4 and 9
// and 9 is hidden, neither is listed: the older record does not come back in its place.
QList<StoredFile> TransferStore::newestReceived(int count, int offset)
{
    writePending();
    QSqlQuery query(_db);
    query.setForwardOnly(true);
    query.prepare(selectColumns + QLatin1String("WHERE ") + receivedFiles +
                  QLatin1String(" AND t.hidden = 0 AND") + newestOfItsPath +
                  QLatin1String(" ORDER BY t.time DESC, t.id DESC LIMIT ? OFFSET ?"));
    query.addBindValue(count);
    query.addBindValue(offset);
    QList<StoredFile> files;
    if (!query.exec()) {
        qInfo().noquote() << QLatin1String("Failed to read the transfer record: ") +
                                 errorText(query.lastError());
        return files;
    }
    while (query.next()) {
        files.append(storedFileOf(query));
    }
    return files;
}

// Goes by id, not time, because imported rows carry the file's modification time. A failed query
// looks the same as an unknown path.
std::optional<StoredFile> TransferStore::newestReceivedAt(const QString &path)
{
    writePending();
    QSqlQuery query(_db);
    query.setForwardOnly(true);
    query.prepare(selectColumns + QLatin1String("WHERE ") + receivedFiles +
                  QLatin1String(" AND t.path = ? ORDER BY t.id DESC LIMIT 1"));
    query.addBindValue(path);
    if (!query.exec() || !query.next()) {
        return std::nullopt;
    }
    return storedFileOf(query);
}

// A failed query counts as "not there". Facts are not queued, so no pending rows need writing
// first.
bool TransferStore::hasFact(const QString &name)
{
    QSqlQuery query(_db);
    query.prepare(QStringLiteral("SELECT 1 FROM facts WHERE name = ?"));
    query.addBindValue(name);
    return query.exec() && query.next();
}

// The folder is taken by value because the coroutine outlives the call: a reference could dangle
// after the first pause. The scan only collects; the database is written after the last pause, in
// one transaction.
QCoro::Task<> TransferStore::importOnce(QString folder)
{
    if (_importing || hasFact(defaultFolderImported)) {
        co_return;
    }
    _importing = true;
    const QPointer<TransferStore> self(this);
    QList<StoredFile> found;
    // A missing folder leaves the list empty, and the fact is still written below, so files that
    // appear there later are not imported.
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) {
        QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
        for (int read = 1; entries.hasNext(); ++read) {
            const QFileInfo info = entries.nextFileInfo();
            // Data still arriving is not a received file; links and pipes are not ours either.
            if (!FileNames::isTemporaryName(info.fileName())) {
                if (const std::optional<FileIdentity> identity =
                        FileIdentity::of(info.absoluteFilePath())) {
                    // Nanoseconds become milliseconds: 1,500,000,000 gives 1500. Peer and batch
                    // stay null, as the folder does not tell who sent the file.
                    found.append(
                        {.time = QDateTime::fromMSecsSinceEpoch(identity->modifiedNs / 1'000'000),
                         .fileName = info.fileName(),
                         .path = info.absoluteFilePath(),
                         .identity = *identity});
                }
            }
            if (read % entriesPerTurn == 0) {
                co_await QCoro::sleepFor(0ms);
                // The store may have been destroyed during the pause, so no member may be touched
                // before this check.
                if (!self) {
                    co_return;
                }
            }
        }
    }
    // Made only after the last pause: startAnew() may have replaced the connection meanwhile, and
    // an earlier query would belong to the old one.
    QSqlQuery query(_db);
    bool ok = query.exec(QStringLiteral("BEGIN IMMEDIATE"));
    // Another copy of the program may have imported meanwhile; a file received since is
    // recorded already.
    const bool already = ok && hasFact(defaultFolderImported);
    if (ok && !already) {
        query.prepare(insertReceivedSql +
                      QLatin1String(" WHERE NOT EXISTS (SELECT 1 FROM transfers WHERE path = ? AND"
                                    " direction = 'received')"));
        for (const StoredFile &file : std::as_const(found)) {
            bindReceived(query, file);
            // The eleventh value is the path again, for the NOT EXISTS test behind the ten
            // inserted columns.
            query.addBindValue(file.path);
            if (!(ok = query.exec())) {
                break;
            }
        }
        if (ok) {
            // The fact shares the transaction with the rows, so a failed import leaves neither and
            // can be repeated in full without duplicates.
            query.prepare(QStringLiteral("INSERT INTO facts (name, value) VALUES (?, ?)"));
            query.addBindValue(QString(defaultFolderImported));
            query.addBindValue(folder);
            ok = query.exec();
        }
    }
    if (ok) {
        ok = query.exec(QStringLiteral("COMMIT"));
    }
    if (!ok) {
        // Tried again at the next start.
        qInfo().noquote() << QLatin1String("Failed to record the files already received: ") +
                                 errorText(query.lastError());
        query.exec(QStringLiteral("ROLLBACK"));
    }
    // Done after a failure too, or untilImported() would wait for ever.
    _importing = false;
    Q_EMIT importFinished();
}

// Returns at once when no import runs. importOnce() sets the flag before its first pause, so a
// wait begun right after that call does not miss it. The end of the wait does not tell whether the
// import succeeded.
QCoro::Task<> TransferStore::untilImported()
{
    if (_importing) {
        co_await qCoro(this, &TransferStore::importFinished);
    }
}
