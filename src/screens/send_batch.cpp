/*
 * Helpers for the Send screen's batch: names for a file's state, merging newly chosen files, and a
 * shape test for typed addresses.
 */
#include "send_batch.h"

#include <QRegularExpression>
#include <QSet>

QString fileTransferStateName(FileTransferState state)
{
    switch (state) {
    case FileTransferState::pending:
        return QStringLiteral("pending");
    case FileTransferState::sending:
        return QStringLiteral("sending");
    case FileTransferState::success:
        return QStringLiteral("success");
    case FileTransferState::failed:
        return QStringLiteral("failed");
    }
    return {};
}

QList<SendFile> mergeChosenFiles(const QList<SendFile> &batch, const QList<SendFile> &chosen)
{
    QSet<QString> paths;
    for (const SendFile &file : batch) {
        paths.insert(file.path);
    }
    QList<SendFile> merged = batch;
    // Paths are added as files join, so repeats within chosen go too: batch [a] with chosen [b, a,
    // b] gives [a, b].
    for (const SendFile &file : chosen) {
        if (!paths.contains(file.path)) {
            paths.insert(file.path);
            merged.append(file);
        }
    }
    return merged;
}

bool hasIpv4Shape(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^([0-9]{1,3}\\.){3}[0-9]{1,3}$"));
    return shape.match(text).hasMatch();
}
