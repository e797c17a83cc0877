/*
 * Turns engine events into what the Receive screen shows, with plain functions that work on the
 * view they are given and keep no state. applyReceiveEvent() first sorts out events that must not
 * touch the view, then updates the batch, then copies the event into the shown fields; its result
 * tells the caller how much to publish. The sets in the view are indexes of batchFiles, so list
 * and sets have to change together.
 */
#include "receive_view.h"

#include "control_characters.h"
#include "error_handler.h"
#include "localization.h"

namespace {

// Whether a record of the batch stands for this stored file: the same path where both have
// one, else the same name and size.
bool isListed(const ReceiveView &view, const TransferEvent &event)
{
    const std::pair<QString, qint64> nameAndSize{event.fileName, event.fileSize};
    if (event.message.isEmpty()) {
        return view.batchNamesAndSizes.contains(nameAndSize);
    }
    // Two files named a.txt of 10 bytes, stored under different paths, are two records. A record
    // without a path cannot be told apart that way, so it matches by name and size.
    return view.batchPaths.contains(event.message) ||
           view.pathlessNamesAndSizes.contains(nameAndSize);
}

void list(ReceiveView &view, const TransferEvent &event)
{
    // The caller has asked isListed() before: nothing here stops a second record of the same file.
    // The list, its sets and the revision are updated together.
    view.batchFiles.append({event.fileName, event.fileSize, event.message});
    const std::pair<QString, qint64> nameAndSize{event.fileName, event.fileSize};
    view.batchNamesAndSizes.insert(nameAndSize);
    if (event.message.isEmpty()) {
        view.pathlessNamesAndSizes.insert(nameAndSize);
    } else {
        view.batchPaths.insert(event.message);
    }
    ++view.batchRevision;
}

void startBatchAfresh(ReceiveView &view)
{
    view.batchFiles.clear();
    view.batchPaths.clear();
    view.batchNamesAndSizes.clear();
    view.pathlessNamesAndSizes.clear();
    // The revision goes up rather than back to zero, so onlyProgressMoved() sees the emptied list
    // as a change.
    ++view.batchRevision;
    ++view.batchGeneration;
}

} // namespace

ReceiveEventEffect applyReceiveEvent(ReceiveView &view, const TransferEvent &event)
{
    // A stranger's request, refused or not yet answered, is no part of what the screen shows.
    if (event.direction != TransferDirection::receive || !event.accepted) {
        return ReceiveEventEffect::ignored;
    }
    // Has to come before the next check, which would drop a cancellation as an ordinary error when
    // a result is on screen or another request's data flows.
    if (event.status == TransferStatus::error && event.message == receiveCancelledMessage) {
        endCancelledTransfer(view);
        return ReceiveEventEffect::cancelled;
    }
    // While request A flows, an error of request B is dropped and one of A goes on to be shown.
    // Before any data flows, an error of any accepted receive gets through.
    if (event.status == TransferStatus::error &&
        (view.status == TransferStatus::completed ||
         (view.status == TransferStatus::transferring && event.request != view.flowingRequest))) {
        return ReceiveEventEffect::ignored;
    }
    // The next file of the batch on screen, accepted unasked: the batch goes on transferring
    // (its card stays, rather than being taken down and made again for every file).
    if (event.status == TransferStatus::connecting && view.status == TransferStatus::transferring &&
        !event.batchId.isEmpty() && event.batchId == view.currentBatchId) {
        // The batch id must not be empty: currentBatchId starts out empty, and two unbatched files
        // would otherwise pass for one batch.
        return ReceiveEventEffect::ignored;
    }
    if (event.status == TransferStatus::transferring) {
        view.flowingRequest = event.request;
    }
    // Worked out anew for each event that gets this far, so the next one with real progress ends
    // the waiting.
    view.waiting = event.status == TransferStatus::transferring &&
                   event.message == transferStalledMessage;
    // An event without a batch id leaves the id, the counts and the list as they are.
    if (!event.batchId.isEmpty()) {
        if (event.batchId != view.currentBatchId) {
            view.currentBatchId = event.batchId;
            startBatchAfresh(view);
        }
        view.batchCount = event.batchCount;
        view.currentIndex = event.currentIndex;
    }
    if (event.status == TransferStatus::completed) {
        if (!isListed(view, event)) {
            list(view, event);
        }
        // After file 2 of 3 the status stays transferring at 1.0, and the return keeps the shown
        // name and size. A single file has index 1 of 1, so it falls through and becomes
        // completed.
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
    // Works by elimination: what may differ is set back to the old value, then the whole is
    // compared. The revision is left alone, so a newly listed file gives false, and a field added
    // to ReceiveView counts as a change by itself.
    ReceiveView moved = after;
    moved.progress = before.progress;
    moved.speed = before.speed;
    moved.batchFiles = before.batchFiles;
    moved.batchPaths = before.batchPaths;
    moved.batchNamesAndSizes = before.batchNamesAndSizes;
    moved.pathlessNamesAndSizes = before.pathlessNamesAndSizes;
    return moved == before;
}

ReceiveView withoutBatchFiles(const ReceiveView &view)
{
    ReceiveView copy = view;
    copy.batchFiles = {};
    copy.batchPaths = {};
    copy.batchNamesAndSizes = {};
    copy.pathlessNamesAndSizes = {};
    return copy;
}

void resetForNextTransfer(ReceiveView &view)
{
    view = ReceiveView{};
    // Not idle, the default: receiveStatusText() would then say that the server is still being
    // initialized.
    view.status = TransferStatus::serverStarted;
}

void endCancelledTransfer(ReceiveView &view)
{
    if (view.batchFiles.isEmpty()) {
        resetForNextTransfer(view);
        return;
    }
    // With three of five files stored, the view becomes the completed result of the third. Its
    // path goes into message, where the screen looks for the file to open.
    const ReceivedRecord last = view.batchFiles.last();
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
        // Comes before the count, so a stalled batch shows the waiting text alone; otherwise file
        // 2 of 5 adds " (2/5)".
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
