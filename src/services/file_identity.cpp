/*
 * Takes a file's identity from the system's stat data, by path or by open descriptor, and uses it
 * to delete a file only if it still matches. Both ways of asking share one conversion, so their
 * results can be compared with each other.
 */
#include "file_identity.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<FileIdentity> identityOf(const struct stat &info)
{
    if (!S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
#if defined(Q_OS_MACOS)
    const timespec modified = info.st_mtimespec;
#else
    const timespec modified = info.st_mtim;
#endif
    // Seconds and nanoseconds become one number: 5 s and 20 ns give 5'000'000'020.
    return FileIdentity{.size = static_cast<qint64>(info.st_size),
                        .modifiedNs = static_cast<qint64>(modified.tv_sec) * 1'000'000'000 +
                                      static_cast<qint64>(modified.tv_nsec),
                        .inode = static_cast<quint64>(info.st_ino),
                        .device = static_cast<quint64>(info.st_dev)};
}

} // namespace

std::optional<FileIdentity> FileIdentity::of(const QString &path)
{
    struct stat info {};
    if (path.isEmpty() || ::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        return std::nullopt;
    }
    return identityOf(info);
}

// Describes the file that is open, even if its path has since been renamed or replaced.
std::optional<FileIdentity> FileIdentity::ofDescriptor(int descriptor)
{
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) {
        return std::nullopt;
    }
    return identityOf(info);
}

RemovalOutcome removeIfUnchanged(const QString &path, const FileIdentity &identity,
                                 QString *error)
{
    const QByteArray encoded = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(encoded.constData(), &info) != 0) {
        return RemovalOutcome::gone;
    }
    // An empty optional never equals an identity, so a folder or link now at the path counts as
    // changed and is kept.
    if (identityOf(info) != identity) {
        return RemovalOutcome::changed;
    }
    if (::unlink(encoded.constData()) != 0) {
        // Saved at once, since later calls may overwrite errno.
        const int code = errno;
        if (code == ENOENT) {
            return RemovalOutcome::gone;
        }
        if (error) {
            *error = QString::fromLocal8Bit(std::strerror(code));
        }
        return RemovalOutcome::failed;
    }
    return RemovalOutcome::removed;
}
