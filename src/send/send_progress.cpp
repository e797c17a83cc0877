/*
 * Holds the figures of one send run and turns them into the texts the panel shows. reset() and
 * begin() start from fresh figures, moveTo(), update() and setWaiting() follow the run, and
 * finish() or cancel() closes it. All the properties share one changed() signal, so each step sets
 * its fields first and emits once at the end.
 */
#include "send_progress.h"

#include "formatters.h"
#include "send_run_progress.h"

SendProgress::SendProgress(LanguageController &language, QObject *parent)
    : QObject(parent)
    , _language(language)
{
    // The texts are composed when read, so a new language only has to make the bindings read them
    // again.
    connect(&_language, &LanguageController::currentLanguageChanged, this, &SendProgress::changed);
}

QString SendProgress::statusText() const
{
    return sendStatusText(_language.currentLanguage(), _figures);
}

QString SendProgress::etaText() const
{
    return remainingTimeText(_language.currentLanguage(), _figures.status, _speed, _totalBytes,
                             _progress);
}

QString SendProgress::sentText() const
{
    // Takes the run's overall share of a single copy: at 0.4 of a 3,000,000 byte batch it shows
    // 1,200,000 bytes, even with several receivers.
    return QStringLiteral("%1 / %2").arg(
        formatBytes(static_cast<qint64>(_progress * static_cast<double>(_batchBytes))),
        formatBytes(_batchBytes));
}

QString SendProgress::speedText() const
{
    return formatSpeed(_speed);
}

void SendProgress::reset(qint64 fileCount, qint64 batchBytes)
{
    _figures = {};
    _figures.fileCount = fileCount;
    _progress = 0.0;
    _speed = 0.0;
    _sentBytes = 0;
    _batchBytes = batchBytes;
    Q_EMIT changed();
}

void SendProgress::begin(qint64 fileCount, qint64 batchBytes, qint64 totalBytes, qint64 targetCount,
                         const QString &firstDeviceName)
{
    // Replacing the whole struct also drops an earlier run's error message and waiting receiver.
    _figures = {};
    _figures.status = TransferStatus::connecting;
    _figures.fileCount = fileCount;
    _figures.targetCount = targetCount;
    _figures.currentDeviceName = firstDeviceName;
    _figures.running = true;
    _progress = 0.0;
    _speed = 0.0;
    _sentBytes = 0;
    _totalBytes = totalBytes;
    _batchBytes = batchBytes;
    Q_EMIT changed();
}

void SendProgress::moveTo(qint64 device, const QString &deviceName, qint64 file,
                          TransferStatus status)
{
    _figures.currentDeviceIndex = device;
    _figures.currentDeviceName = deviceName;
    _figures.currentFileIndex = file;
    _figures.status = status;
    Q_EMIT changed();
}

void SendProgress::update(TransferStatus status, double speed, qint64 sentBytes, double progress)
{
    _figures.status = status;
    _speed = speed;
    _sentBytes = sentBytes;
    _progress = progress;
    Q_EMIT changed();
}

void SendProgress::setWaiting(qint64 device, const QString &deviceName)
{
    // This is called with each file event of a run, mostly with nothing new, so an unchanged
    // receiver emits nothing.
    if (device == _figures.waitingDeviceIndex && deviceName == _figures.waitingDeviceName) {
        return;
    }
    _figures.waitingDeviceIndex = device;
    _figures.waitingDeviceName = deviceName;
    Q_EMIT changed();
}

void SendProgress::fail(const QString &message)
{
    // The run still counts as running, since other files or receivers may go on after one failure.
    _figures.status = TransferStatus::error;
    _figures.errorMessage = message;
    Q_EMIT changed();
}

void SendProgress::finish(bool allSent, const QString &lastFailure)
{
    _figures.running = false;
    // An error already on the line keeps its own message, whichever way the run ended.
    if (allSent && _figures.status != TransferStatus::error) {
        _figures.status = TransferStatus::completed;
        _progress = 1.0;
    } else if (!allSent && _figures.status != TransferStatus::error) {
        // Another receiver reported after the failure: the end still says what went wrong.
        _figures.status = TransferStatus::error;
        _figures.errorMessage = lastFailure;
    }
    Q_EMIT changed();
}

void SendProgress::cancel(const QString &message)
{
    // The progress is left alone, so the bar stays where the run stopped.
    _figures.running = false;
    _figures.status = TransferStatus::error;
    _figures.errorMessage = message;
    Q_EMIT changed();
}
