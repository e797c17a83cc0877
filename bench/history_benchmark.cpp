// The transfer history at scale: a store file of ROWS rows (default 100 000), then the newest 50
// of the Home list and of the History sheet read again and again, as the window reads them.
#include "transfer_store.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Mostly received files, then sent ones, and a request every tenth row, over about a year.
bool fill(const QString &file, int rows)
{
    // The connection has a name of its own, so main can drop it by that name once this function
    // has returned.
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("fill"));
    db.setDatabaseName(file);
    if (!db.open()) {
        return false;
    }
    QSqlQuery query(db);
    // One transaction holds all the inserts. Without it SQLite would commit each row by itself,
    // and filling would take far longer. The COMMIT at the end decides the result.
    query.exec(QStringLiteral("BEGIN"));
    query.prepare(QStringLiteral(
        "INSERT INTO transfers (time, direction, result, error, peer_name, peer_address, batch_id,"
        " file_name, path, size, modified_ns, inode, device) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?,"
        " ?, ?, ?)"));
    // Rows lie 300 000 ms, or five minutes, apart, oldest first. The default 100 000 rows cover
    // about 347 days, so the newest is some 18 days old; beyond 105 120 rows the times would run
    // past now.
    const qint64 start = QDateTime::currentMSecsSinceEpoch() - qint64(365) * 24 * 3600 * 1000;
    for (int i = 0; i < rows; ++i) {
        // The last digit of i picks the kind: 0 to 5 a received file, 6 to 8 a sent one, 9 a
        // request that timed out, which is stored as received and has no file name.
        const bool request = i % 10 == 9;
        const bool sent = !request && i % 10 >= 6;
        const QString name = request ? QString() : QStringLiteral("file-%1.jpg").arg(i);
        query.addBindValue(start + qint64(i) * 300'000);
        query.addBindValue(sent ? QStringLiteral("sent") : QStringLiteral("received"));
        query.addBindValue(request ? QStringLiteral("timed_out") : QStringLiteral("completed"));
        query.addBindValue(QStringLiteral(""));
        query.addBindValue(QStringLiteral("peer %1").arg(i % 40));
        query.addBindValue(QStringLiteral("10.0.0.%1").arg(i % 40 + 2));
        // Five rows in a row share a batch: rows 0 to 4 get "0-0", rows 5 to 9 get "1-0".
        query.addBindValue(QStringLiteral("%1-0").arg(i / 5));
        query.addBindValue(request ? QStringLiteral("") : name);
        query.addBindValue(request ? QStringLiteral("")
                                   : (sent ? QStringLiteral("/home/u/Pictures/")
                                           : QStringLiteral("/home/u/Downloads/ShareFiles/")) +
                                         name);
        query.addBindValue(qint64(1000 + i));
        query.addBindValue(qint64(i));
        query.addBindValue(qint64(i));
        query.addBindValue(qint64(1));
        if (!query.exec()) {
            return false;
        }
    }
    return query.exec(QStringLiteral("COMMIT"));
}

// Times in milliseconds.
struct Figures {
    double best;
    double median;
    double worst;
};

// Needs at least one round, since the figures are taken from a list that must not be empty. A
// wrong row count is only reported on stderr; its time still counts.
Figures measure(int rounds, const std::function<qsizetype()> &read, qsizetype expected)
{
    std::vector<double> ms;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype got = read();
        // The clock is read before the count is checked, so printing a mismatch never adds to the
        // figure.
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (got != expected) {
            std::fprintf(stderr, "read %lld rows, expected %lld\n", qlonglong(got),
                         qlonglong(expected));
        }
    }
    std::sort(ms.begin(), ms.end());
    // With an even number of rounds the median is the upper of the two middle values: for 200 it
    // is index 100.
    return {ms.front(), ms[ms.size() / 2], ms.back()};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // From 400 rows up, the offsets used below, rows - 100 and rows - 400, stay at zero or above.
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100'000;
    const int rounds = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 200;
    QTemporaryDir dir;
    // The store is opened and closed once before filling, because fill() inserts into a table it
    // does not create.
    const QString file = dir.filePath(QStringLiteral("transfers.sqlite"));
    { TransferStore make(file); }
    QElapsedTimer filling;
    filling.start();
    if (!fill(file, rows)) {
        std::fprintf(stderr, "could not fill the store\n");
        return 1;
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed; those in
    // fill() went when it returned.
    QSqlDatabase::removeDatabase(QStringLiteral("fill"));
    std::printf("%d rows written in %.1f s (%.1f MiB)\n", rows, filling.elapsed() / 1000.0,
                QFileInfo(file).size() / 1048576.0);

    QElapsedTimer opening;
    opening.start();
    TransferStore store(file);
    const double openMs = double(opening.nsecsElapsed()) / 1e6;
    // The first read after opening, as at the window's start.
    const Figures firstHome = measure(1, [&] { return store.newestReceived(50).size(); }, 50);
    const Figures home = measure(rounds, [&] { return store.newestReceived(50).size(); }, 50);
    const Figures history = measure(rounds, [&] { return store.history(50).size(); }, 50);
    // With 100 000 rows this skips 99 900 and leaves 100, enough for a full page of 50.
    const Figures deep = measure(rounds, [&] { return store.history(50, rows - 100).size(); }, 50);
    // The sheet's "Show Older" deep in the history: a page after a row, not after a count.
    const QList<HistoryEntry> before = store.history(1, rows - 400);
    // The row at offset rows - 400 has 399 older ones behind it, so a page of 300 is full. Without
    // such a row the figures stay zero.
    const Figures olderPage =
        before.isEmpty() ? Figures{}
                         : measure(rounds, [&] { return store.historyAfter(before[0], 300).size(); },
                                   300);
    // Measured last, because every round adds a row and the reads above count on the store as
    // filled. A failed write returns 0 and shows up as a count mismatch.
    const Figures one = measure(
        rounds,
        [&] {
            return store.record({.time = QDateTime::currentDateTimeUtc(),
                                 .direction = HistoryEntry::Direction::sent,
                                 .peerAddress = QStringLiteral("10.0.0.2"),
                                 .fileName = QStringLiteral("a.txt"),
                                 .path = QStringLiteral("/home/u/a.txt"),
                                 .size = 1})
                       ? 1
                       : 0;
        },
        1);
    std::printf("open (schema check): %.2f ms\n", openMs);
    std::printf("Home list, newest 50 received, first read: %.2f ms\n", firstHome.best);
    std::printf("Home list, newest 50 received: best %.3f ms, median %.3f ms, worst %.3f ms\n",
                home.best, home.median, home.worst);
    std::printf("History, newest 50 rows: best %.3f ms, median %.3f ms, worst %.3f ms\n",
                history.best, history.median, history.worst);
    std::printf("History, 50 rows at the far end: best %.3f ms, median %.3f ms, worst %.3f ms\n",
                deep.best, deep.median, deep.worst);
    std::printf("History, a page of 300 older rows after row %d: best %.3f ms, median %.3f ms, "
                "worst %.3f ms\n",
                rows - 400, olderPage.best, olderPage.median, olderPage.worst);
    std::printf("one row written: best %.3f ms, median %.3f ms, worst %.3f ms\n", one.best,
                one.median, one.worst);
    // Only the two medians of the newest 50 rows decide the exit status; the other figures are
    // just printed.
    return home.median < 5.0 && history.median < 5.0 ? 0 : 1;
}
