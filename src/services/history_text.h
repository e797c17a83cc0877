#pragma once

#include "history_entry.h"
#include "language_service.h"

#include <QString>

// What the History sheet and the command-line tool say of a history row. Text from the network
// (names, file names, error texts) comes out with its control characters shown as escapes.
// Pure.
namespace HistoryText {

// Local time, "2026-12-18 14:05": the same in every language.
QString time(const QDateTime &time);
// The peer as the user knows it: its name (bounded, as dialogs show it), else its address.
QString peer(const HistoryEntry &entry);
// "Missed request from NAME · ADDRESS · TIME" and the other requests' lines.
QString requestLine(AppLanguage language, const HistoryEntry &entry);
// "Sent to NAME · ADDRESS" or "Received from NAME · ADDRESS".
QString batchLine(AppLanguage language, const HistoryEntry &entry);
// "Completed", "Failed: why", "Cancelled"...
QString result(AppLanguage language, const HistoryEntry &entry);

} // namespace HistoryText
