/*
 * Flattens a folder tree into a list of files to send and a list of entries left out. walkFolder()
 * works out the root's paths, and Walk::folder() then recurses depth first, sharing one result
 * across all levels. A directory that can be entered appears in neither list, so an empty one
 * leaves no trace.
 */
#include "folder_walk.h"

#include <QDir>
#include <QFileInfo>

namespace {

struct Walk {
    QString rootCanonical;
    QString rootParent;
    QString root;
    FolderWalk result;

    QString nameOf(const QFileInfo &entry) const
    {
        return QDir(rootParent).relativeFilePath(entry.absoluteFilePath());
    }

    // The added slash stops a sibling from matching: for root /a/Pics, /a/Pics2/x.jpg is outside.
    bool insideRoot(const QString &canonical) const
    {
        return canonical.startsWith(rootCanonical + QLatin1Char('/'));
    }

    void file(const QFileInfo &entry, qint64 size)
    {
        result.files.append({.path = entry.absoluteFilePath(),
                             .name = nameOf(entry),
                             .size = size,
                             .wireName = nameOf(entry),
                             .folder = root});
    }

    void folder(const QString &path)
    {
        const QFileInfoList entries =
            QDir(path).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                         QDir::NoDotAndDotDot,
                                     QDir::Name);
        for (const QFileInfo &entry : entries) {
            // Tested before isDir() and isFile(), which follow links: a linked directory would
            // otherwise be walked, perhaps in an endless loop.
            if (entry.isSymLink()) {
                // A link into the folder sends a copy of its file; any other link is left out,
                // so that nothing outside the folder is ever sent by way of it.
                const QFileInfo target(entry.canonicalFilePath());
                // A dangling link has no canonical path, so isFile() is false and it is skipped.
                if (target.isFile() && insideRoot(target.absoluteFilePath()) &&
                    target.isReadable()) {
                    file(entry, target.size());
                } else {
                    result.skipped.append(nameOf(entry));
                }
            } else if (entry.isDir()) {
                // Listing needs read permission and reaching the entries needs execute; without
                // this test an unreadable directory would look empty instead of being reported.
                if (entry.isReadable() && entry.isExecutable()) {
                    folder(entry.absoluteFilePath());
                } else {
                    result.skipped.append(nameOf(entry));
                }
            } else if (entry.isFile() && entry.isReadable()) {
                file(entry, entry.size());
            } else {
                result.skipped.append(nameOf(entry));
            }
        }
    }
};

} // namespace

FolderWalk walkFolder(const QString &folder)
{
    const QFileInfo root(QDir::cleanPath(QDir(folder).absolutePath()));
    Walk walk{.rootCanonical = root.canonicalFilePath(),
              .rootParent = root.absolutePath(),
              .root = root.absoluteFilePath(),
              .result = {}};
    if (root.fileName().isEmpty()) {
        // The file system's root: names start inside it.
        walk.rootParent = root.absoluteFilePath();
    }
    walk.folder(root.absoluteFilePath());
    return std::move(walk.result);
}
