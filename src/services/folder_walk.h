#pragma once

#include "send_run.h"

#include <QList>
#include <QStringList>

// A folder given to be sent, as its files: every regular file under it, hidden ones included,
// named by its path inside the folder's parent ("Pictures/2026/beach.jpg"), in name order. Links
// are followed only to a file inside the folder; nothing else of a link, no pipe, device or
// socket, and nothing unreadable is sent: those are left out and listed.
struct FolderWalk {
    QList<SendFile> files;
    // Paths inside the folder's parent, as the files' names.
    QStringList skipped;
};

FolderWalk walkFolder(const QString &folder);
