/*
 * Turns the engine's transfer events into the data the Receive screen shows. applyReceiveEvent
 * first drops events that do not concern the view, hands a cancel to endCancelledTransfer, then
 * updates the batch fields and last the status and figures of the current file. The records it
 * gathers in batchFiles are what a later cancel falls back on, so the order of its steps matters.
 * receiveStatusText only reads the resulting view and words it in the given language.
 */
#include "receive_view.h"

#include "control_characters.h"
#include "error_handler.h"
#include "localization.h"

namespace {

// The stored path decides when both sides have one: two files named a.txt of 5 bytes at different
// paths are two records. Without a path, name and size together stand in for it.
bool matchesRecord(const ReceivedRecord &record, const TransferEvent &event)
{
    if (!event.message.isEmpty() && !record.path.isEmpty()) {
        return record.path == event.message;
    }
    return record.name == event.fileName && record.size == event.fileSize;
}

} // namespace

ReceiveEventEffect applyReceiveEvent(ReceiveView &view, const TransferEvent &event)
{
    // A stranger's request, refused or not yet answered, is no part of what the screen shows.
    if (event.direction != TransferDirection::receive || !event.accepted) {
        return ReceiveEventEffect::ignored;
    }
    // Checked before the error rule below, which would otherwise ignore a cancel that comes from a
    // connection other than flowingRequest.
    if (event.status == TransferStatus::error && event.message == receiveCancelledMessage) {
        endCancelledTransfer(view);
        return ReceiveEventEffect::cancelled;
    }
    if (event.status == TransferStatus::error &&
        (view.status == TransferStatus::completed ||
         (view.status == TransferStatus::transferring && event.request != view.flowingRequest))) {
        return ReceiveEventEffect::ignored;
    }
    if (event.status == TransferStatus::transferring) {
        view.flowingRequest = event.request;
    }
    view.waiting = event.status == TransferStatus::transferring &&
                   event.message == transferStalledMessage;
    if (!event.batchId.isEmpty()) {
        // A new batch drops the old records before a completed event below can add to them.
        if (event.batchId != view.currentBatchId) {
            view.currentBatchId = event.batchId;
            view.batchFiles.clear();
        }
        view.batchCount = event.batchCount;
        view.currentIndex = event.currentIndex;
    }
    if (event.status == TransferStatus::completed) {
        const bool listed =
            std::any_of(view.batchFiles.cbegin(), view.batchFiles.cend(),
                        [&](const ReceivedRecord &record) { return matchesRecord(record, event); });
        if (!listed) {
            view.batchFiles.append({event.fileName, event.fileSize, event.message});
        }
        // With file 2 of 3, 2 < 3 holds and the batch goes on; with file 3 of 3 the code falls
        // through and shows the completed result.
        if (view.currentIndex < view.batchCount) {
            view.status = TransferStatus::transferring;
            view.progress = 1.0;
            return ReceiveEventEffect::applied;
        }
    }
    view.status = event.status;
    view.progress = event.progress;
    view.speed = event.speed;
    view.fileName = event.fileName;
    view.fileSize = event.fileSize;
    view.message = event.message;
    return ReceiveEventEffect::applied;
}

bool onlyProgressMoved(const ReceiveView &before, const ReceiveView &after)
{
    ReceiveView moved = after;
    // With these two fields levelled, the whole-view comparison also covers fields added to
    // ReceiveView later.
    moved.progress = before.progress;
    moved.speed = before.speed;
    return moved == before;
}

void resetForNextTransfer(ReceiveView &view)
{
    view = ReceiveView{};
    // Not the default idle, for which receiveStatusText would say that the server is still
    // initializing.
    view.status = TransferStatus::serverStarted;
}

void endCancelledTransfer(ReceiveView &view)
{
    if (view.batchFiles.isEmpty()) {
        resetForNextTransfer(view);
        return;
    }
    const ReceivedRecord last = view.batchFiles.last();
    // As completed, the view also ignores errors that the ended connection may still report.
    view.status = TransferStatus::completed;
    view.progress = 1.0;
    view.speed = 0.0;
    view.fileName = last.name;
    view.fileSize = last.size;
    view.message = last.path;
}

QString receiveStatusText(AppLanguage language, const ReceiveView &view, const QString &deviceName)
{
    const auto tr = [language](const char *key, const TranslationParams &params = {}) {
        return AppTranslations::tr(language, QLatin1String(key), params);
    };
    switch (view.status) {
    case TransferStatus::serverStarted:
        return deviceName.isEmpty() ? tr("waiting_sender")
                                    : tr("discoverable_as", {{"device", deviceName}});
    case TransferStatus::connecting:
        return tr("sender_connected");
    case TransferStatus::transferring:
        if (view.waiting) {
            return tr("waiting_for_sender");
        }
        return view.batchCount > 1
                   ? tr("receiving_file") +
                         QStringLiteral(" (%1/%2)").arg(view.currentIndex).arg(view.batchCount)
                   : tr("receiving_file");
    case TransferStatus::completed:
        return tr("file_received_success");
    case TransferStatus::error:
        // The text may be a peer's (a platform text naming its file): shown, never obeyed.
        return tr("error_message",
                  {{"message", ControlCharacters::escaped(
                                   getCleanReceiveErrorMessage(language, view.message))}});
    default:
        return tr("initializing_server");
    }
}

bool isPackageFileName(const QString &name)
{
    return name.endsWith(QLatin1String(".apk"), Qt::CaseInsensitive);
}
