#pragma once

#include <QString>

// A status line at the bottom of the terminal on standard error, rewritten in place. Inactive
// (does nothing) when standard error is not a terminal.
class ProgressLine {
public:
    ProgressLine();
    ProgressLine(const ProgressLine &) = delete;
    ProgressLine &operator=(const ProgressLine &) = delete;
    ~ProgressLine() { clear(); }

    bool isActive() const { return _active; }
    void show(const QString &text);
    // Takes the line away, so that other output starts at the left margin.
    void clear();

private:
    bool _active;
    bool _shown = false;
};
