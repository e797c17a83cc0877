#pragma once

#include "language_service.h"
#include "transfer_event.h"

#include <QList>
#include <QSet>
#include <QString>

#include <utility>

// One file stored during the current batch, as the result card lists it.
struct ReceivedRecord {
    QString name;
    qint64 size = 0;
    QString path;

    bool operator==(const ReceivedRecord &) const = default;
};

// What the Receive screen shows of the transfers it follows. Pure data: the rules below change
// it, the screen's state object only holds it and tells the page.
struct ReceiveView {
    TransferStatus status = TransferStatus::idle;
    double progress = 0.0;
    double speed = 0.0;
    QString fileName;
    qint64 fileSize = 0;
    // The error text while status is error, the stored file's path after completed.
    QString message;
    // No data has come for a while: the sender is waited for.
    bool waiting = false;
    QString currentBatchId;
    int batchCount = 1;
    int currentIndex = 1;
    // Files completed in the current batch (or in unbatched transfers since the last reset).
    QList<ReceivedRecord> batchFiles;
    // The same files by path, by name and size, and by name and size for those without a path:
    // a repeated completion is found without going through the list.
    QSet<QString> batchPaths;
    QSet<std::pair<QString, qint64>> batchNamesAndSizes;
    QSet<std::pair<QString, qint64>> pathlessNamesAndSizes;
    // Counts the changes of batchFiles, so that a change is told without comparing the lists
    // (a copy that shares them would make the next file copy them whole).
    quint64 batchRevision = 0;
    // Changes when batchFiles starts afresh; within one generation the list only grows.
    quint64 batchGeneration = 0;
    // The connection whose data flows: an error of any other connection is not its failure.
    RequestId flowingRequest;

    bool operator==(const ReceiveView &) const = default;
};

enum class ReceiveEventEffect {
    ignored,
    // The user cancelled the file that was arriving; the view shows what was stored before it,
    // or waits again when nothing was.
    cancelled,
    applied,
};

// Applies one engine event to the view, in the screen's order of rules: events of accepted
// receives only (requests, refusals and busy answers never touch the view), errors do not
// replace a result nor the flowing transfer of another connection, batch bookkeeping, one record
// per stored file, and a finished file that is not the batch's last keeps the ring at 100 %.
ReceiveEventEffect applyReceiveEvent(ReceiveView &view, const TransferEvent &event);

// Whether after differs from before only in the progress and speed of the same file: the page
// then needs no more than its progress object told. The batch's files count as changed when
// their revision did, so before may be a copy without them.
bool onlyProgressMoved(const ReceiveView &before, const ReceiveView &after);

// The view with no batch files (their revision kept): enough for onlyProgressMoved as the view
// before a change, and sharing no list that the change would then have to copy.
ReceiveView withoutBatchFiles(const ReceiveView &view);

// "Show QR Code & Receive More": waiting again, nothing kept of the last transfer.
void resetForNextTransfer(ReceiveView &view);

// After Cancel: the result of the files stored so far, or waiting again when there is none.
void endCancelledTransfer(ReceiveView &view);

// The status line; deviceName empty means the name is unknown.
QString receiveStatusText(AppLanguage language, const ReceiveView &view, const QString &deviceName);

// Whether the name ends in ".apk", in any case: such files get "Install Application".
bool isPackageFileName(const QString &name);
