/*
 * Turns command-line words into flags and file URLs, and back into words for the copy already
 * running. Paths become absolute while parsing, so the result no longer depends on a working
 * folder.
 */
#include "launch_arguments.h"

#include "sendable_file.h"

#include <QDir>

namespace {

const QString endOfOptions = QStringLiteral("--");

QUrl fileOf(const QString &argument, const QString &workingFolder)
{
    // File managers may hand over file URLs instead of paths.
    const QUrl url(argument);
    QString path = argument;
    if (url.isLocalFile()) {
        path = localPathOf(url);
        if (path.isEmpty()) {
            // Another host's file: the window refuses it by name.
            return url;
        }
    }
    // "../a.txt" from /home/u/docs becomes /home/u/a.txt; an absolute path ignores workingFolder.
    return QUrl::fromLocalFile(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path)));
}

} // namespace

LaunchArguments parseLaunchArguments(const QStringList &arguments, const QString &workingFolder)
{
    LaunchArguments launch;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        // Only the first "--" is a marker. A second one, like an unknown option, is taken as a
        // file name.
        if (!optionsEnded && argument == endOfOptions) {
            optionsEnded = true;
        } else if (!optionsEnded && argument == QLatin1String("--hidden")) {
            launch.hidden = true;
        } else if (!optionsEnded && argument == QLatin1String("--verbose")) {
            launch.verbose = true;
        } else if (!argument.isEmpty()) {
            launch.files.append(fileOf(argument, workingFolder));
        }
    }
    return launch;
}

QStringList handOverArguments(const LaunchArguments &launch)
{
    QStringList arguments;
    if (launch.hidden) {
        arguments.append(QStringLiteral("--hidden"));
    }
    arguments.append(endOfOptions);
    for (const QUrl &file : launch.files) {
        // A URL with a host stays a URL: as a path it would be parsed again as a local file.
        arguments.append(file.host().isEmpty() ? file.toLocalFile()
                                               : file.toString(QUrl::FullyEncoded));
    }
    return arguments;
}
