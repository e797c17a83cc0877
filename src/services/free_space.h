#pragma once

#include <QString>
#include <QtGlobal>

// Whether a file announced by a sender fits where it would be written, before any byte is.
namespace FreeSpace {

// Room always left free on a volume of volumeBytes, for the system and other programs: 1 % of
// it, at least 4 MiB and at most 256 MiB.
qint64 reserveFor(qint64 volumeBytes);

// Whether size bytes may be written to a volume with available bytes free for this user.
bool fits(qint64 size, qint64 available, qint64 volumeBytes);

// Why a file of size bytes must not be written into folder now, or nothing when it fits (or
// when the system cannot tell).
QString shortfall(const QString &folder, qint64 size);

} // namespace FreeSpace
