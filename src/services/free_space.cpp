#include "free_space.h"

#include "utils/formatters.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>

#include <algorithm>
#include <optional>

#if defined(Q_OS_UNIX)
#include <sys/statvfs.h>
#endif

namespace FreeSpace {

qint64 reserveFor(qint64 volumeBytes)
{
    constexpr qint64 least = 4LL * 1024 * 1024;
    constexpr qint64 most = 256LL * 1024 * 1024;
    return std::clamp(volumeBytes / 100, least, most);
}

bool fits(qint64 size, qint64 available, qint64 volumeBytes)
{
    // An empty file takes no room worth keeping.
    return size <= 0 || size <= available - reserveFor(volumeBytes);
}

namespace {

struct Volume {
    qint64 available = 0;
    qint64 total = 0;
};

// The volume that holds folder; nothing when the system cannot tell.
std::optional<Volume> volumeOf(const QString &folder)
{
#if defined(Q_OS_UNIX)
    // statvfs alone: QStorageInfo also reads the whole mount table, every time, which a folder
    // of many small files would pay for each file.
    struct statvfs info {};
    if (::statvfs(QFile::encodeName(folder).constData(), &info) != 0) {
        return std::nullopt;
    }
    const auto bytes = [&info](fsblkcnt_t blocks) {
        return static_cast<qint64>(blocks) * static_cast<qint64>(info.f_frsize);
    };
    return Volume{.available = bytes(info.f_bavail), .total = bytes(info.f_blocks)};
#else
    const QStorageInfo volume(folder);
    if (!volume.isValid() || !volume.isReady()) {
        return std::nullopt;
    }
    return Volume{.available = volume.bytesAvailable(), .total = volume.bytesTotal()};
#endif
}

} // namespace

QString shortfall(const QString &folder, qint64 size)
{
    // Asked afresh for every file: other programs fill the disk too.
    const std::optional<Volume> volume = volumeOf(folder);
    if (!volume) {
        return {};
    }
    const qint64 available = volume->available;
    if (fits(size, available, volume->total)) {
        return {};
    }
    return QStringLiteral("Not enough free space for a file of %1 in %2 (%3 free)")
        .arg(formatBytes(size), QDir::toNativeSeparators(folder), formatBytes(available));
}

} // namespace FreeSpace
