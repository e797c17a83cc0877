#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

// What tells one file from another at the same path: replaced (a new inode), written to (size or
// modification time) or left alone. Taken of regular files only, never through a link.
struct FileIdentity {
    qint64 size = 0;
    // Nanoseconds since the epoch.
    qint64 modifiedNs = 0;
    quint64 inode = 0;
    quint64 device = 0;

    // Nothing when nothing is there, or when what is there is not a regular file.
    static std::optional<FileIdentity> of(const QString &path);
    static std::optional<FileIdentity> ofDescriptor(int descriptor);

    bool operator==(const FileIdentity &) const = default;
};

enum class RemovalOutcome {
    removed,
    // Nothing is at the path any more.
    gone,
    // Something else is there now, or the file was written to: kept.
    changed,
    // The system refused (a read-only folder, no permission).
    failed,
};

// Removes the file at path only while it is still the file identity describes.
RemovalOutcome removeIfUnchanged(const QString &path, const FileIdentity &identity,
                                 QString *error = nullptr);
