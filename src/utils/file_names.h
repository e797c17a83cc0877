#pragma once

#include <QString>

namespace FileNames {

// Longest file name, in UTF-8 bytes, that common file systems store.
constexpr int maxNameBytes = 255;
// Suffix of a file still being received.
inline const QString partSuffix = QStringLiteral(".part");

// Turns a name received from a peer into a plain file name for the received-files folder:
// only the last path component, no reserved, control or bidirectional-override characters,
// never empty, white space only, "." or "..".
QString cleanReceivedName(const QString &receivedName);

// The n-th choice for storing cleanName: n = 0 is the name itself, then "stem (n).ext".
// Shortened, keeping the extension, so that the name plus ".part" fits in maxNameBytes.
QString candidateName(const QString &cleanName, int n);

} // namespace FileNames
