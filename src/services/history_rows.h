#pragma once

#include "history_entry.h"
#include "transfer_event.h"

#include <QString>

// The history rows the engine writes as its transfers and requests end. Pure.
namespace HistoryRows {

// What a send that failed with this error text amounts to.
HistoryEntry::Result sendResultOf(const QString &error);

// A send that ended: completed when error is empty.
HistoryEntry sent(const QString &sourcePath, const QString &address, const QString &peerName,
                  const BatchInfo &batch, qint64 size, const QString &error, bool cancelled);

// A receive that was let in but did not complete.
HistoryEntry receiveFailed(const QString &senderName, const QString &address,
                           const BatchInfo &batch, const QString &fileName, qint64 size,
                           const QString &error, bool cancelled);

// A request that never became a transfer.
HistoryEntry request(const QString &senderName, const QString &address, const BatchInfo &batch,
                     HistoryEntry::Result result);

} // namespace HistoryRows
