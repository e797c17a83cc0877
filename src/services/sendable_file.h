#pragma once

#include <QString>
#include <QUrl>

// Why something given to be sent cannot be; every way in (the file dialog, a drop, the command
// line, the CLI) asks here.
enum class SendRefusal {
    none,
    // A URL of another host or scheme.
    notLocal,
    missing,
    // A pipe, a device or a socket: no size to announce, and reading may never end.
    special,
    unreadable,
};

// The path a URL names on this machine; empty for another host or a scheme other than file.
QString localPathOf(const QUrl &url);

// none when the file or folder at path can be sent (a folder as its files: walkFolder); reason,
// when given, receives the system's words for an unreadable one.
SendRefusal sendRefusal(const QString &path, QString *reason = nullptr);
