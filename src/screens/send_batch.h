#pragma once

#include "send_run.h"

#include <QList>
#include <QString>

// A file's mark on the Send screen.
enum class FileTransferState { pending, sending, success, failed };

// "pending", "sending", "success", "failed": what the page draws for the mark.
QString fileTransferStateName(FileTransferState state);

// The batch followed by the chosen files it does not hold yet, in the chosen order.
QList<SendFile> mergeChosenFiles(const QList<SendFile> &batch, const QList<SendFile> &chosen);

// Four dot-separated groups of one to three digits; no range check.
bool hasIpv4Shape(const QString &text);
