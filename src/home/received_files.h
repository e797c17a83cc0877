#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// One received file as the Home list shows it.
struct ReceivedFileEntry {
    QString path;
    qint64 size = 0;
    // When it was stored.
    QDateTime received;

    bool operator==(const ReceivedFileEntry &) const = default;
};

// The part of path after its last "/" or "\".
QString fileNameOfPath(const QString &path);

// The round icon of a listed file, chosen by the extension: a Material icon name and its colour.
struct FileIcon {
    QString icon;
    QString color;

    bool operator==(const FileIcon &) const = default;
};
FileIcon fileIconFor(const QString &path);

constexpr int receivedListLimit = 50;

// The files to list: newest first, at most limit of them.
QList<ReceivedFileEntry> newestFiles(QList<ReceivedFileEntry> files, int limit = receivedListLimit);
