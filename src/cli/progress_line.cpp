#include "progress_line.h"

#include <cstdio>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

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

ProgressLine::ProgressLine() : _active(::isatty(STDERR_FILENO) == 1) {}

void ProgressLine::show(const QString &text)
{
    if (!_active) {
        return;
    }
    // A line that wraps could no longer be rewritten in place.
    const QString fitted = text.left(terminalColumns() - 1);
    writeStderr("\r" + fitted.toLocal8Bit() + "\x1b[K");
    _shown = true;
}

void ProgressLine::clear()
{
    if (_active && _shown) {
        writeStderr("\r\x1b[K");
        _shown = false;
    }
}
