#pragma once

#include <QString>
#include <QStringList>

namespace FileNames {

// Longest file name, in UTF-8 bytes, that common file systems store.
constexpr int maxNameBytes = 255;
// The name of a file still being received as storedName: hidden, and marked as this program's
// own, so that the received-files list leaves out exactly these and never a received
// "backup.part".
QString temporaryName(const QString &storedName);
bool isTemporaryName(const QString &fileName);

// Turns a name received from a peer into a plain file name for the received-files folder:
// only the last path component, no reserved, control or bidirectional-override characters,
// never empty, white space only, "." or "..", never a temporary's name.
QString cleanReceivedName(const QString &receivedName);

// A received name that may carry folders ("Pictures/2026/beach.jpg"): split at "/", each part
// cleaned as by cleanReceivedName, parts that clean to nothing ("", ".", "..", blank) left out.
// The last part is the file's name; never empty ("received_file" when nothing is left).
QStringList cleanReceivedPath(const QString &receivedName);

// The n-th choice for a received folder named cleanName: "name", then "name (n)", shortened to
// fit in maxNameBytes.
QString candidateFolderName(const QString &cleanName, int n);

// The n-th choice for storing cleanName: n = 0 is the name itself, then "stem (n).ext".
// Shortened, keeping the extension, so that its temporary name fits in maxNameBytes.
QString candidateName(const QString &cleanName, int n);

} // namespace FileNames
