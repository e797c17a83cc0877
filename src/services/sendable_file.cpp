/*
 * Finds out whether something can be sent by trying to open it, and closes it again at once;
 * localPathOf() first reduces a URL to a plain path.
 */
#include "sendable_file.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <dirent.h>

QString localPathOf(const QUrl &url)
{
    if (!url.isLocalFile()) {
        return {};
    }
    // "localhost" in any case counts as this machine, like no host at all.
    const QString host = url.host();
    if (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0) {
        return {};
    }
    // Decoded, so that "%20" becomes the space the file's name really has.
    return url.path(QUrl::FullyDecoded);
}

SendRefusal sendRefusal(const QString &path, QString *reason)
{
    const QFileInfo info(path);
    if (!info.exists()) {
        return SendRefusal::missing;
    }
    if (info.isDir()) {
        // Opening the folder asks the system itself; errno is read right after a failure, before
        // another call can change it.
        DIR *const folder = ::opendir(QFile::encodeName(path).constData());
        if (!folder) {
            if (reason) {
                *reason = QString::fromLocal8Bit(std::strerror(errno));
            }
            return SendRefusal::unreadable;
        }
        ::closedir(folder);
        return SendRefusal::none;
    }
    // Only a regular file is opened: opening a pipe without a writer would wait for one.
    if (!info.isFile()) {
        return SendRefusal::special;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason) {
            *reason = file.errorString();
        }
        return SendRefusal::unreadable;
    }
    return SendRefusal::none;
}
