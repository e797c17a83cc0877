/*
 * Gathers the locations a file dialog can jump to and turns typed text into a location. places()
 * starts with home, adds the standard folders that exist, then the mounted volumes that
 * isUserVolume() accepts, shaping each entry with place(). resolve() stands apart: it expands the
 * text, checks it on disk and answers with a kind and a URL. Nothing is kept between calls, so
 * each one sees the file system as it is then.
 */
#include "file_places.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QVariantMap>

namespace {

// Without a name the last part of the path is used: "/media/usb/STICK" gives "STICK".
QVariantMap place(const QString &kind, const QString &path, const QString &name = {})
{
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("path"), path},
            {QStringLiteral("url"), QUrl::fromLocalFile(path)},
            {QStringLiteral("name"), name.isEmpty() ? QFileInfo(path).fileName() : name}};
}

} // namespace

bool FilePlaces::isUserVolume(const QString &rootPath, const QByteArray &fileSystemType)
{
    // Where desktops and people mount removable and extra disks.
    for (const auto prefix : {"/media/", "/run/media/", "/mnt/", "/Volumes/"}) {
        // The prefixes end in a slash, so "/mnt/data" matches but a mount on "/mnt" itself does
        // not.
        if (rootPath.startsWith(QLatin1String(prefix))) {
            return true;
        }
    }
    // A network share mounted elsewhere is still the person's.
    for (const auto kind : {"nfs", "nfs4", "cifs", "smb3", "sshfs", "fuse.sshfs"}) {
        if (fileSystemType == kind) {
            // A system that runs from a network root has "/" on such a type too, and that is not a
            // person's volume.
            return rootPath != QLatin1String("/");
        }
    }
    return false;
}

QVariantMap FilePlaces::resolve(const QString &typed, const QUrl &folder)
{
    QString path = typed.trimmed();
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/"))) {
        // mid(1) drops only the tilde and keeps the slash: "~/a" becomes home + "/a". Text such as
        // "~bob" is not expanded and counts as relative.
        path = QDir::homePath() + path.mid(1);
    } else if (QFileInfo(path).isRelative()) {
        path = QDir(folder.toLocalFile()).filePath(path);
    }
    const QFileInfo found(QDir::cleanPath(path));
    // Blank text would otherwise resolve to the listed folder, which exists, so it is turned into
    // "none" first.
    const QString kind = typed.trimmed().isEmpty() || !found.exists() ? QStringLiteral("none")
                         : found.isDir()                   ? QStringLiteral("folder")
                                                           : QStringLiteral("file");
    return {{QStringLiteral("kind"), kind},
            {QStringLiteral("url"), QUrl::fromLocalFile(found.absoluteFilePath())}};
}

QVariantList FilePlaces::places() const
{
    QVariantList places;
    const QString home = QDir::homePath();
    places.append(place(QStringLiteral("home"), home));
    const std::pair<const char *, QStandardPaths::StandardLocation> folders[] = {
        {"desktop", QStandardPaths::DesktopLocation},
        {"documents", QStandardPaths::DocumentsLocation},
        {"downloads", QStandardPaths::DownloadLocation}};
    for (const auto &[kind, location] : folders) {
        const QString path = QStandardPaths::writableLocation(location);
        // Without the folder (or where it is home itself) there is no place to go.
        if (!path.isEmpty() && QDir::cleanPath(path) != QDir::cleanPath(home) &&
            QFileInfo(path).isDir()) {
            places.append(place(QLatin1String(kind), path));
        }
    }
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() &&
            isUserVolume(volume.rootPath(), volume.fileSystemType())) {
            // A volume without a label is named by its folder, not by its whole path.
            const QString label = volume.name();
            places.append(place(QStringLiteral("volume"), volume.rootPath(), label));
        }
    }
    return places;
}
