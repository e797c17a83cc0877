#pragma once

#include <QList>
#include <QStringList>
#include <QUrl>

// What `skimlane [--hidden] [--verbose] [--] [FILE…]` asks for.
struct LaunchArguments {
    // Started with the session: no window until the user asks for it.
    bool hidden = false;
    // The engine's console lines on standard error.
    bool verbose = false;
    // To be sent: local files by absolute path; a file URL naming another host stays as it was
    // given, for the window to refuse by name.
    QList<QUrl> files;
};

// arguments without the program's name; relative paths are taken from workingFolder, since a
// running copy that receives them has a working folder of its own. "--" ends the options.
LaunchArguments parseLaunchArguments(const QStringList &arguments, const QString &workingFolder);

// What a second start hands to the running copy: parsed there again, to the same files.
QStringList handOverArguments(const LaunchArguments &launch);
