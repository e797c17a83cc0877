/*
 * Builds a path from the first base that is available: HOME, then Qt's download location, then its
 * documents location.
 */
#include "default_received_folder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

QString defaultReceivedFolder()
{
    QString base;
    // HOME is tried first, so it wins even where Qt reports a different download folder.
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) {
        base = QFile::decodeName(home) + QLatin1String("/Downloads");
    } else if (const QString downloads =
                   QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
               !downloads.isEmpty()) {
        base = downloads;
    } else {
        base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    return QDir::cleanPath(base + QLatin1String("/ShareFiles"));
}
