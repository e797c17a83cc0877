/*
 * Thins out byte counts for the reporter with one clock and two single-shot timers. moved()
 * reports at once or leaves the count to _trailing, while _stall fires when movement stops. All of
 * them go through report(), which updates the state they compare.
 */
#include "progress_pacer.h"

ProgressPacer::ProgressPacer(qint64 size, std::chrono::milliseconds stallNotice, QObject *context,
                             Report reporter)
    : _size(size)
    , _report(std::move(reporter))
{
    _clock.start();
    _trailing.setSingleShot(true);
    _stall.setSingleShot(true);
    _stall.setInterval(stallNotice);
    QObject::connect(&_trailing, &QTimer::timeout, context, [this] {
        if (_reported != _done) {
            report(false);
        }
    });
    // Single-shot, so a silence gives one stalled report until moved() starts the timer again.
    QObject::connect(&_stall, &QTimer::timeout, context, [this] { report(true); });
    // Nothing has moved yet: a peer that sends nothing at all is waited for too.
    _stall.start();
}

void ProgressPacer::moved(qint64 done)
{
    _done = done;
    // Restarting puts the stall notice off by its full length at each movement.
    _stall.start();
    const qint64 sinceReport = _clock.elapsed() - _lastReportMs;
    if (_stalled || sinceReport > interval.count() || done == _size) {
        report(false);
    } else if (!_trailing.isActive()) {
        // With 30 ms since the last report this waits 100 + 1 - 30 = 71 ms. A running timer is
        // left alone and will report the newest _done.
        _trailing.start(std::chrono::milliseconds(interval.count() + 1 - sinceReport));
    }
}

void ProgressPacer::stop()
{
    _trailing.stop();
    _stall.stop();
}

void ProgressPacer::report(bool stalled)
{
    _trailing.stop();
    _stalled = stalled;
    const qint64 nowMs = _clock.elapsed();
    const double elapsed = static_cast<double>(nowMs) / 1000.0;
    // The clock may still read 0 ms, and the speed is then given as 0 instead of dividing by zero.
    _report(_done, elapsed > 0 ? static_cast<double>(_done) / elapsed : 0.0, stalled);
    _lastReportMs = nowMs;
    _reported = _done;
}
