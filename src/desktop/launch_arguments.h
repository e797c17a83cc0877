#pragma once

#include <QStringList>

// What `skimlane [--hidden] [FILE…]` asks for.
struct LaunchArguments {
    // Started with the session: no window until the user asks for it.
    bool hidden = false;
    // Absolute paths, to be sent.
    QStringList files;
};

// arguments without the program's name; relative paths are taken from workingFolder, since a
// running copy that receives them has a working folder of its own.
LaunchArguments parseLaunchArguments(const QStringList &arguments, const QString &workingFolder);
