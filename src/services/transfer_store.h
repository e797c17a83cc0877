#pragma once

#include "file_identity.h"
#include "history_entry.h"

#include <QCoroTask>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QTimer>
#include <QVariant>

#include <functional>
#include <optional>
#include <variant>

// One file the engine stored, as the store keeps it.
struct StoredFile {
    // When it was stored; for a file found in the folder, its modification time.
    QDateTime time{};
    // Empty for a file found in the folder: who sent it is not known.
    QString peerName{};
    QString peerAddress{};
    QString batchId{};
    QString fileName{};
    QString path{};
    // The file as it was written: only while it is still this file is it ours to delete.
    FileIdentity identity{};

    bool operator==(const StoredFile &) const = default;
};

// Something the user must hear about the store, once.
struct StoreProblem {
    enum class Kind {
        // The file could not be used: it was moved aside (detail: its new path) and a new one
        // started.
        startedAnew,
        // No file could be used (detail: why): the record lives only until the program ends.
        inMemory,
        // One stored file could not be recorded (detail: why), so it is not listed.
        notRecorded,
        // The history could not be written (detail: why; the disk may be full). Told once
        // until a row is written again.
        historyNotRecorded,
    };
    Kind kind = Kind::inMemory;
    QString detail{};
    // The file that was not recorded.
    QString fileName{};
};

// The record of what the engine stored: one SQLite file with a schema version, written on the
// event loop, each change in a transaction. A file that cannot be read or written is moved
// aside and a new one started; when no file can be used the record lives in memory. Never
// throws.
class TransferStore : public QObject {
    Q_OBJECT

public:
    static constexpr int schemaVersion = 2;
    // Rows of requests that never became a transfer kept at most: a peer that asks again and
    // again cannot grow the file without bound.
    static constexpr int maxRequestRows = 1000;

    // file empty: in memory, for the life of this object.
    explicit TransferStore(QString file, QObject *parent = nullptr);
    ~TransferStore() override;

    // The application's store, shared by the window and the command-line tool: in the user's
    // data folder, under the application's name.
    static QString defaultFile();
    // The file written now; empty while the record lives in memory.
    const QString &file() const { return _file; }
    // Every problem since the store was made, oldest first.
    const QList<StoreProblem> &problems() const { return _problems; }

    // Answers false, after telling why (problemOccurred), when it could not be recorded.
    bool recordReceived(const StoredFile &file);
    // The newest record of each path, newest first: count of them from the offset-th on.
    QList<StoredFile> newestReceived(int count, int offset = 0);
    std::optional<StoredFile> newestReceivedAt(const QString &path);

    // Any other row of the history (a received file goes through recordReceived). Answers false
    // when it could not be written, told once (problemOccurred) until a row is written again.
    bool record(const HistoryEntry &entry);
    // The rows not hidden, newest first: count of them from the offset-th on.
    QList<HistoryEntry> history(int count, int offset = 0);
    // The rows not hidden listed after row (older, or as old with a smaller id), newest first:
    // count of them. Rows written or hidden since row was read move nothing.
    QList<HistoryEntry> historyAfter(const HistoryEntry &row, int count);
    // As recordReceived and record, but written together with the rows that follow within a
    // moment, in one transaction, so that a folder of many small files does not pay a commit
    // per file. Every read and write of this store, and its end, writes them first; a crash
    // loses at most that moment of history, never a file. A failure is told as theirs is.
    void recordReceivedSoon(const StoredFile &file);
    void recordSoon(const HistoryEntry &entry);
    // Writes the rows waiting now.
    void writePending();

    // Hidden rows leave the lists; the store keeps them, so that a received file is still known
    // as ours to delete.
    bool hide(const QList<qint64> &ids);
    // Every row of a received file at these paths.
    bool hideReceived(const QStringList &paths);
    // Every row.
    bool hideAll();

    // Once in the store's life: records the regular files already in folder, which only this
    // program writes, so that the files received before there was a store are not forgotten.
    // Reads the folder a part at a time, between turns of the event loop.
    QCoro::Task<> importOnce(QString folder);
    // Completes once no import runs.
    QCoro::Task<> untilImported();

Q_SIGNALS:
    void problemOccurred(const StoreProblem &problem);
    void importFinished();

private:
    struct Failure {
        int code = 0;
        QString text;
        // Made by a newer version of this program: left as it is.
        bool newer = false;
    };
    // The query's last error, its transaction rolled back.
    static Failure rolledBack(QSqlQuery &query);
    std::optional<Failure> openFile(const QString &file);
    void openInMemory();
    void close();
    std::optional<Failure> migrate();
    // Moves the unusable file (and its journal) aside and starts anew, else in memory.
    void startAnew(const Failure &failure);
    using Row = std::variant<StoredFile, HistoryEntry>;
    void queue(Row row);
    std::optional<Failure> insertReceived(const StoredFile &file);
    std::optional<Failure> insert(const HistoryEntry &entry);
    // The row alone, inside the caller's transaction; the caller rolls back on failure.
    std::optional<Failure> insertRow(const HistoryEntry &entry);
    std::optional<Failure> insertAll(const QList<Row> &rows);
    void tellHistoryFailure(const Failure &failure);
    // Runs attempt; when the file proves unusable, moves it aside and runs it once more there.
    std::optional<Failure> write(const std::function<std::optional<Failure>()> &attempt);
    // Runs one statement with its values in a transaction; tells the failure.
    bool change(const QString &sql, const QVariantList &values);
    void recorded();
    bool hasFact(const QString &name);
    QList<HistoryEntry> readHistory(QSqlQuery &query);
    void report(StoreProblem problem);

    QString _file;
    QString _connectionName;
    QSqlDatabase _db;
    QList<StoreProblem> _problems;
    bool _importing = false;
    // A failed history write was told: not again until one succeeds.
    bool _historyFailureTold = false;
    QList<Row> _pending;
    QTimer _pendingTimer;
};
