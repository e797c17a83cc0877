#include "free_space.h"

#include "utils/formatters.h"

#include <QDir>
#include <QStorageInfo>

#include <algorithm>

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

QString shortfall(const QString &folder, qint64 size)
{
    // Asked afresh for every file: other programs fill the disk too.
    const QStorageInfo volume(folder);
    if (!volume.isValid() || !volume.isReady()) {
        return {};
    }
    const qint64 available = volume.bytesAvailable();
    if (fits(size, available, volume.bytesTotal())) {
        return {};
    }
    return QStringLiteral("Not enough free space for a file of %1 in %2 (%3 free)")
        .arg(formatBytes(size), QDir::toNativeSeparators(folder), formatBytes(available));
}

} // namespace FreeSpace
