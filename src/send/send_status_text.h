#pragma once

#include "language_service.h"
#include "transfer_event.h"

#include <QString>

// What the status line of a send run is made of.
struct SendStatusFigures {
    TransferStatus status = TransferStatus::idle;
    qint64 fileCount = 0;
    qint64 currentFileIndex = 0;
    qint64 currentDeviceIndex = 0;
    qint64 targetCount = 0;
    QString currentDeviceName;
    QString errorMessage;
    // A run is still going: a completed status then only means one file is done.
    bool running = false;
    // A receiver that has taken no data for a while (-1: none), which the line then names.
    qint64 waitingDeviceIndex = -1;
    QString waitingDeviceName{};
};

// "[2/3] studio: Sending File 1/4...", "All 4 Files Sent Successfully!", "Error: ...",
// "Ready to Send". Between two files of a run the line stays on the file just sent: "All ...
// Sent" there would claim the whole batch. Pure: no I/O.
QString sendStatusText(AppLanguage language, const SendStatusFigures &figures);
