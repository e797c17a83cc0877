/*
 * Builds history rows from the outcome of sends, receives and requests, each stamped with the UTC
 * time of the call. The functions keep no state and store nothing; the caller gets the finished
 * entry. Only sent() has to work out its result from text, through sendResultOf().
 */
#include "history_rows.h"

#include "wire_protocol.h"

namespace HistoryRows {

// Matches case-sensitive fragments, and the first hit wins. Rewording one of these messages where
// it is produced would turn its rows into failed. An empty text also ends as failed, so sent()
// checks for that first.
HistoryEntry::Result sendResultOf(const QString &error)
{
    using Result = HistoryEntry::Result;
    // The sender's own wordings of the receiver's answers and of its time limits.
    if (error.contains(QLatin1String("rejected by the target device"))) {
        return Result::refused;
    }
    if (error.contains(QLatin1String("busy connected to another device"))) {
        return Result::busy;
    }
    if (error.contains(QLatin1String("Send cancelled"))) {
        return Result::cancelled;
    }
    if (error.contains(QLatin1String("no answer to the request")) ||
        error.contains(QLatin1String("save confirmation timeout"))) {
        return Result::timedOut;
    }
    return Result::failed;
}

HistoryEntry sent(const QString &sourcePath, const QString &address, const QString &peerName,
                  const BatchInfo &batch, qint64 size, const QString &error, bool cancelled)
{
    // An empty error wins even when cancelled is set, as the file was sent. Otherwise the flag
    // beats the text: "Connection reset" with cancelled set gives cancelled, not failed.
    const HistoryEntry::Result result = error.isEmpty() ? HistoryEntry::Result::completed
                                        : cancelled     ? HistoryEntry::Result::cancelled
                                                        : sendResultOf(error);
    // Designated initialisers must keep the order in which HistoryEntry declares its members.
    return {.time = QDateTime::currentDateTimeUtc(),
            .direction = HistoryEntry::Direction::sent,
            .result = result,
            .error = error,
            .peerName = peerName,
            .peerAddress = address,
            .batchId = batch.batchId,
            .fileName = WireProtocol::fileNameFromPath(sourcePath),
            .path = sourcePath,
            .size = size};
}

// The flag alone picks the result here; the error text is stored but not interpreted. No path is
// set.
HistoryEntry receiveFailed(const QString &senderName, const QString &address,
                           const BatchInfo &batch, const QString &fileName, qint64 size,
                           const QString &error, bool cancelled)
{
    return {.time = QDateTime::currentDateTimeUtc(),
            .direction = HistoryEntry::Direction::received,
            .result = cancelled ? HistoryEntry::Result::cancelled : HistoryEntry::Result::failed,
            .error = error,
            .peerName = senderName,
            .peerAddress = address,
            .batchId = batch.batchId,
            .fileName = fileName,
            .size = size};
}

// The caller's result is stored unchanged, and the file fields and error keep their defaults.
HistoryEntry request(const QString &senderName, const QString &address, const BatchInfo &batch,
                     HistoryEntry::Result result)
{
    return {.time = QDateTime::currentDateTimeUtc(),
            .direction = HistoryEntry::Direction::received,
            .result = result,
            .peerName = senderName,
            .peerAddress = address,
            .batchId = batch.batchId};
}

} // namespace HistoryRows
