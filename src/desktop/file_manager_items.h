#pragma once

#include "file_highlighter.h"

#include <QDBusConnection>

// Asks the file manager on the session bus (org.freedesktop.FileManager1, which Dolphin,
// Nautilus, Nemo, Thunar and others own or are started for) to show files selected.
class FileManagerItems : public FileHighlighter {
    Q_OBJECT

public:
    explicit FileManagerItems(QDBusConnection bus, QObject *parent = nullptr);
    void highlight(const QStringList &paths, QObject *context,
                   std::function<void(bool)> done) override;

private:
    QDBusConnection _bus;
};
