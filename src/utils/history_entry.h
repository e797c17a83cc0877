#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// One row of the transfer history: a file sent or received, or a request that never became a
// transfer (a file name then empty).
struct HistoryEntry {
    enum class Direction { received, sent };
    enum class Result {
        completed,
        // With the engine's error text.
        failed,
        cancelled,
        refused,
        // Nobody answered in time: a missed request, or a receiver that never answered.
        timedOut,
        busy,
        // The sender gave up before the answer.
        ended,
    };

    // The store's own number; 0 before it is stored.
    qint64 id = 0;
    QDateTime time{};
    Direction direction = Direction::received;
    Result result = Result::completed;
    QString error{};
    QString peerName{};
    QString peerAddress{};
    QString batchId{};
    QString fileName{};
    // Where it was stored (received) or read from (sent); empty when there is none.
    QString path{};
    qint64 size = 0;

    bool isRequest() const
    {
        return fileName.isEmpty() && (result == Result::refused || result == Result::timedOut ||
                                      result == Result::busy || result == Result::ended);
    }
    bool operator==(const HistoryEntry &) const = default;
};

namespace HistoryNames {
// As stored and as the command-line tool prints them: "received", "timed_out".
QString direction(HistoryEntry::Direction direction);
QString result(HistoryEntry::Result result);
std::optional<HistoryEntry::Direction> directionNamed(const QString &name);
std::optional<HistoryEntry::Result> resultNamed(const QString &name);
} // namespace HistoryNames
