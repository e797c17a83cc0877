/*
 * Keeps one status line on standard error, redrawn with a carriage return and an erase sequence.
 * While it exists on a terminal, a Qt message handler takes the line away, lets the earlier
 * handler print, and draws it again.
 */
#include "progress_line.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// A Qt message handler is a plain function without an object, so logAbove() finds its instance
// here.
ProgressLine *current = nullptr;

int terminalColumns()
{
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
        return size.ws_col;
    }
    return 80;
}

void writeStderr(const QByteArray &bytes)
{
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fflush(stderr);
}

} // namespace

ProgressLine::ProgressLine()
    : _active(::isatty(STDERR_FILENO) == 1)
{
    if (_active) {
        current = this;
        _previousHandler = qInstallMessageHandler(&ProgressLine::logAbove);
    }
}

ProgressLine::~ProgressLine()
{
    // Done first, while the line is still marked as shown, so no remains are left on the terminal.
    clear();
    if (_active) {
        qInstallMessageHandler(_previousHandler);
        current = nullptr;
    }
}

void ProgressLine::show(const QString &text)
{
    _text = text;
    draw();
}

void ProgressLine::draw()
{
    if (!_active || _text.isEmpty()) {
        return;
    }
    // A line that wraps could no longer be rewritten in place.
    writeStderr("\r" + _text.left(terminalColumns() - 1).toLocal8Bit() + "\x1b[K");
    _shown = true;
}

void ProgressLine::clear()
{
    if (_active && _shown) {
        writeStderr("\r\x1b[K");
        _shown = false;
    }
}

void ProgressLine::logAbove(QtMsgType type, const QMessageLogContext &context,
                            const QString &message)
{
    // Remembered because clear() resets it; a line already taken away must not come back with a
    // log message.
    const bool wasShown = current->_shown;
    current->clear();
    current->_previousHandler(type, context, message);
    if (wasShown) {
        current->draw();
    }
}
