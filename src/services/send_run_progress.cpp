/*
 * Turns the events of a send run into running byte sums and builds the progress text from them.
 * startFile() and apply() write the state: both pass through setBytes(), which keeps the sum in
 * step with a map of bytes per receiver and file, and both record the latest position and status.
 * The const methods only derive from that: progress() divides the sum by the run's total,
 * etaText() hands the fraction to remainingTimeText(), and progressLine() joins it all into one
 * line.
 */
#include "send_run_progress.h"

#include "error_handler.h"
#include "formatters.h"
#include "localization.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace {

// 2^53: beyond it a double no longer holds every whole second.
constexpr double longestWaitSeconds = 9007199254740992.0;

} // namespace

// The sums read the members and not the moved-from parameters, so _fileSizes and _receiverNames
// must stay declared before the totals. Files of 10 and 20 bytes for two receivers give a batch of
// 30 and a run of 60.
SendRunProgress::SendRunProgress(QList<qint64> fileSizes, QStringList receiverNames,
                                 const QList<QList<int>> &plans)
    : _fileSizes(std::move(fileSizes))
    , _receiverNames(std::move(receiverNames))
    , _batchBytes(std::accumulate(_fileSizes.cbegin(), _fileSizes.cend(), qint64(0)))
    , _runTotal(_batchBytes * _receiverNames.size())
{
    // Plans replace the product: with those files, plans {0, 1} and {1} make 30 + 20 = 50. An
    // index outside the batch adds 0.
    if (!plans.isEmpty()) {
        _runTotal = 0;
        for (const QList<int> &plan : plans) {
            for (const int file : plan) {
                _runTotal += _fileSizes.value(file);
            }
        }
    }
}

QString SendRunProgress::transferKey(int receiver, int file)
{
    return QStringLiteral("%1:%2").arg(receiver).arg(file);
}

void SendRunProgress::setBytes(int receiver, int file, qint64 bytes)
{
    // A new key starts at 0, so only the difference goes into the sum: reports of 40 and then 100
    // bytes add 40 and 60. The old value must be read before it is overwritten.
    qint64 &slot = _bytesByTransfer[transferKey(receiver, file)];
    _sentBytes += bytes - slot;
    slot = bytes;
}

void SendRunProgress::startFile(int receiver, int file)
{
    // Starting the same file again takes back what it had counted.
    setBytes(receiver, file, 0);
    _currentReceiver = receiver;
    _currentFile = file;
    _status = TransferStatus::connecting;
}

void SendRunProgress::apply(int receiver, int file, const TransferEvent &event)
{
    _status = event.status;
    _speed = event.speed;
    _errorMessage = event.message;
    _currentReceiver = receiver;
    _currentFile = file;
    // A completed file counts in full whatever progress its event carries; otherwise the fraction
    // is cut to whole bytes, so 0.5 of 5 bytes counts 2.
    const qint64 size = _fileSizes.value(file);
    // An error reports progress 0: that file's bytes on that receiver count no more.
    setBytes(receiver, file,
             event.status == TransferStatus::completed
                 ? size
                 : static_cast<qint64>(event.progress * static_cast<double>(size)));
}

double SendRunProgress::progress() const
{
    const qint64 total = runTotal();
    if (total < 1) {
        return 0.0;
    }
    // Both sides become doubles first, as integer division would stay at 0 until the end.
    return std::clamp(static_cast<double>(sentBytes()) / static_cast<double>(total), 0.0, 1.0);
}

QString remainingTimeText(AppLanguage language, TransferStatus status, double speed, qint64 total,
                          double progress)
{
    // Also refuses a speed that is not a number.
    if (status != TransferStatus::transferring || !(speed > 0) || total <= 0) {
        return {};
    }
    // 3,000,000 bytes, half of them sent, at 100,000 per second leave 15 s.
    const double exact = static_cast<double>(total) * (1.0 - progress) / speed;
    // Rounded once, so that 119.6 s reads "2m 0s" and never "1m 60s"; a vanishing speed stops
    // at the longest wait still counted in whole seconds.
    const qint64 seconds =
        std::llround(exact < longestWaitSeconds ? std::max(exact, 0.0) : longestWaitSeconds);
    if (seconds >= 60) {
        return AppTranslations::tr(language, QStringLiteral("minutes_remaining"),
                                   {{QStringLiteral("minutes"), QString::number(seconds / 60)},
                                    {QStringLiteral("seconds"), QString::number(seconds % 60)}});
    }
    return AppTranslations::tr(language, QStringLiteral("seconds_remaining"),
                               {{QStringLiteral("seconds"), QString::number(seconds)}});
}

QString SendRunProgress::etaText(AppLanguage language) const
{
    return remainingTimeText(language, _status, _speed, runTotal(), progress());
}

QString SendRunProgress::progressLine(AppLanguage language) const
{
    QString line;
    if (_receiverNames.size() > 1) {
        // The name goes in last, so a '%' sequence in it is not taken for a placeholder.
        line = QStringLiteral("[%1/%2] %3: ")
                   .arg(_currentReceiver + 1)
                   .arg(_receiverNames.size())
                   .arg(_receiverNames.value(_currentReceiver));
    }
    if (_status == TransferStatus::error) {
        line += AppTranslations::tr(
            language, QStringLiteral("error_message"),
            {{QStringLiteral("message"), getCleanErrorMessage(language, _errorMessage)}});
    } else {
        const TranslationParams position{
            {QStringLiteral("current"), QString::number(_currentFile + 1)},
            {QStringLiteral("total"), QString::number(_fileSizes.size())}};
        line += AppTranslations::tr(language,
                                    _status == TransferStatus::connecting
                                        ? QStringLiteral("connecting_receiver")
                                        : QStringLiteral("sending_file"),
                                    position);
    }
    // The run's fraction is shown against one copy of the batch: with 3 MB for each of two
    // receivers and 3 MB sent in all, the line reads 50.0% and half of the batch, not all of it.
    const double done = progress();
    line += QStringLiteral(" %1%  %2 / %3  %4")
                .arg(done * 100.0, 0, 'f', 1)
                .arg(formatBytes(static_cast<qint64>(done * static_cast<double>(_batchBytes))),
                     formatBytes(_batchBytes), formatSpeed(_speed));
    if (const QString eta = etaText(language); !eta.isEmpty()) {
        line += QStringLiteral("  ") + eta;
    }
    return line;
}
