#include "launch_arguments.h"

#include <QDir>
#include <QUrl>

LaunchArguments parseLaunchArguments(const QStringList &arguments, const QString &workingFolder)
{
    LaunchArguments launch;
    bool optionsEnded = false;
    for (const QString &argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (!optionsEnded && argument == QLatin1String("--hidden")) {
            launch.hidden = true;
        } else if (!argument.isEmpty()) {
            // File managers may hand over file URLs instead of paths.
            const QUrl url(argument);
            const QString path = url.isLocalFile() ? url.toLocalFile() : argument;
            launch.files.append(QDir::cleanPath(QDir(workingFolder).absoluteFilePath(path)));
        }
    }
    return launch;
}
