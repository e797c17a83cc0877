/*
 * Reads standard input whenever the event loop finds it readable, gathers the bytes across reads
 * and emits them line by line, then signals the end.
 */
#include "stdin_lines.h"

#include <QSocketNotifier>

#include <cerrno>
#include <unistd.h>

namespace {
// A line longer than this is not an answer anyone typed; it is cut into pieces.
constexpr qsizetype maxLineLength = 4096;
} // namespace

StdinLines::StdinLines(QObject *parent)
    : QObject(parent)
{
    _notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(_notifier, &QSocketNotifier::activated, this, &StdinLines::readAvailable);
}

void StdinLines::readAvailable()
{
    char buffer[4096];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
        return;
    }
    if (count <= 0) {
        // A descriptor at its end stays readable, so an enabled notifier would keep firing.
        _notifier->setEnabled(false);
        if (!_pending.isEmpty()) {
            Q_EMIT lineRead(QString::fromLocal8Bit(std::exchange(_pending, {})));
        }
        _atEnd = true;
        Q_EMIT ended();
        return;
    }
    _pending.append(buffer, count);
    qsizetype newline = 0;
    // One read may hold several lines or none: "a\nb" emits a and keeps b for later.
    while ((newline = _pending.indexOf('\n')) >= 0 || _pending.size() > maxLineLength) {
        const qsizetype cut = newline >= 0 ? newline : maxLineLength;
        const QByteArray line = _pending.left(cut);
        // A newline goes with its line; a forced cut removes just the bytes emitted.
        _pending.remove(0, newline >= 0 ? cut + 1 : cut);
        Q_EMIT lineRead(QString::fromLocal8Bit(line).remove(QLatin1Char('\r')));
    }
}
