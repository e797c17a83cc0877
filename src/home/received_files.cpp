/*
 * Derives what a list of received files shows from plain values: a name and an icon from the path,
 * an order from the stored time. Each result depends on the arguments alone.
 */
#include "received_files.h"

#include <algorithm>
#include <array>

QString fileNameOfPath(const QString &path)
{
    // lastIndexOf gives -1 for a separator that is absent, so a bare name is cut at 0 and returned
    // whole; a path that ends in a separator gives an empty name.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

FileIcon fileIconFor(const QString &path)
{
    struct Row {
        std::initializer_list<const char *> extensions;
        const char *icon;
        const char *color;
    };
    static const std::array rows{
        Row{{"jpg", "jpeg", "png", "gif", "webp"}, "image", "#06B6D4"},
        Row{{"mp4", "mkv", "avi", "mov"}, "video_library", "#A855F7"},
        Row{{"mp3", "wav", "ogg", "m4a"}, "music_note", "#F97316"},
        Row{{"pdf"}, "picture_as_pdf", "#EF4444"},
        Row{{"zip", "rar", "7z", "tar", "gz"}, "archive", "#F59E0B"},
        Row{{"apk"}, "android", "#22C55E"},
    };
    // The text after the path's last dot, even when that dot is in a folder's name: such a
    // "extension" holds a slash and so matches no row.
    const QString extension = path.mid(path.lastIndexOf(QLatin1Char('.')) + 1).toLower();
    // Only the last extension counts: "x.tar.GZ" was cut to "gz" and gets the archive icon.
    for (const Row &row : rows) {
        for (const char *candidate : row.extensions) {
            if (extension == QLatin1String(candidate)) {
                return {QLatin1String(row.icon), QLatin1String(row.color)};
            }
        }
    }
    return {QStringLiteral("insert_drive_file"), QStringLiteral("#06B6D4")};
}

QList<ReceivedFileEntry> newestFiles(QList<ReceivedFileEntry> files, int limit)
{
    // The sort is stable, so entries with equal times keep the order they came in.
    std::stable_sort(files.begin(), files.end(),
                     [](const ReceivedFileEntry &a, const ReceivedFileEntry &b) {
                         return a.received > b.received;
                     });
    if (files.size() > limit) {
        files.resize(limit);
    }
    return files;
}
