#pragma once

#include <QString>
#include <QtGlobal>

// A status line at the bottom of the terminal on standard error, rewritten in place. Console
// lines logged meanwhile appear above it. Inactive (does nothing) when standard error is not a
// terminal. One at a time.
class ProgressLine {
public:
    ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;
    ~ProgressLine();

    void show(const QString &text);
    // Takes the line away, so that other output starts at the left margin.
    void clear();

private:
    static void logAbove(QtMsgType type, const QMessageLogContext &context, const QString &message);
    void draw();

    const bool _active;
    QString _text;
    bool _shown = false;
    QtMessageHandler _previousHandler = nullptr;
};
