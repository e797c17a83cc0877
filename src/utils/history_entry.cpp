/*
 * Converts the direction and result of a history entry to fixed text names and back, using one
 * table for each enumeration in both ways.
 */
#include "history_entry.h"

#include <utility>

namespace HistoryNames {

namespace {
using Direction = HistoryEntry::Direction;
using Result = HistoryEntry::Result;
// Both lookups read the same rows, so a name written by one is understood by the other. Changing a
// name here makes entries already stored under the old one unreadable.
const std::pair<Direction, QLatin1String> directions[]{
    {Direction::received, QLatin1String("received")}, {Direction::sent, QLatin1String("sent")}};
// A new Result member needs a row here; without one its name is empty and cannot be read back.
const std::pair<Result, QLatin1String> results[]{
    {Result::completed, QLatin1String("completed")}, {Result::failed, QLatin1String("failed")},
    {Result::cancelled, QLatin1String("cancelled")}, {Result::refused, QLatin1String("refused")},
    {Result::timedOut, QLatin1String("timed_out")},  {Result::busy, QLatin1String("busy")},
    {Result::ended, QLatin1String("ended")}};
} // namespace

QString direction(Direction value)
{
    for (const auto &[known, name] : directions) {
        if (known == value) {
            return name;
        }
    }
    return {};
}

QString result(Result value)
{
    for (const auto &[known, name] : results) {
        if (known == value) {
            return name;
        }
    }
    return {};
}

std::optional<Direction> directionNamed(const QString &text)
{
    for (const auto &[known, name] : directions) {
        if (text == name) {
            return known;
        }
    }
    return std::nullopt;
}

// The match is exact and case-sensitive: "timed_out" gives timedOut, while "timedOut" or an empty
// text gives nothing.
std::optional<Result> resultNamed(const QString &text)
{
    for (const auto &[known, name] : results) {
        if (text == name) {
            return known;
        }
    }
    return std::nullopt;
}

} // namespace HistoryNames
