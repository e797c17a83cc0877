#pragma once

#include "language_service.h"
#include "transfer_event.h"

#include <QList>
#include <QString>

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
// then needs no more than its progress object told.
bool onlyProgressMoved(const ReceiveView &before, const ReceiveView &after);

// "Show QR Code & Receive More": waiting again, nothing kept of the last transfer.
void resetForNextTransfer(ReceiveView &view);

// After Cancel: the result of the files stored so far, or waiting again when there is none.
void endCancelledTransfer(ReceiveView &view);

// The status line; deviceName empty means the name is unknown.
QString receiveStatusText(AppLanguage language, const ReceiveView &view, const QString &deviceName);

// Whether the name ends in ".apk", in any case: such files get "Install Application".
bool isPackageFileName(const QString &name);
