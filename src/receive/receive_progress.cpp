/*
 * Keeps the latest progress, speed and size of one arriving file and builds its translated texts
 * afresh at each read. New numbers come in through set(); they and a language switch both end in
 * changed(), which makes QML read the texts again.
 */
#include "receive_progress.h"

#include "app_context.h"
#include "formatters.h"

#include <cmath>

ReceiveProgress::ReceiveProgress(const AppContext &context, QObject *parent)
    : QObject(parent)
    , _context(context)
{
    // "{sent} of {total}" follows the language.
    connect(context.language(), &LanguageController::currentLanguageChanged, this,
            &ReceiveProgress::changed);
}

QString ReceiveProgress::bytesOfTotalText() const
{
    // Derived from the fraction and rounded down: 0.5 of 1001 bytes counts as 500.
    const auto sent = static_cast<qint64>(std::floor(_progress * static_cast<double>(_fileSize)));
    return _context.tr(QStringLiteral("bytes_of_total"),
                       {{"sent", formatBytes(sent)}, {"total", formatBytes(_fileSize)}});
}

QString ReceiveProgress::speedText() const
{
    return formatSpeed(_speed);
}

void ReceiveProgress::set(double progress, double speed, qint64 fileSize)
{
    if (progress == _progress && speed == _speed && fileSize == _fileSize) {
        return;
    }
    _progress = progress;
    _speed = speed;
    _fileSize = fileSize;
    Q_EMIT changed();
}
