#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <chrono>
#include <functional>

class QObject;

// Paces the progress reports of one file's data: at most one per interval while data moves, the
// last count within an interval of the data stopping, so that a pause never hides how far it
// got, and a report marked stalled once nothing has moved for stallNotice (the next movement
// is reported at once). Reports stop when context goes, or at stop().
class ProgressPacer {
public:
    static constexpr std::chrono::milliseconds interval{100};
    // done: bytes so far; speed: bytes per second over the whole file so far.
    using Report = std::function<void(qint64 done, double speed, bool stalled)>;

    ProgressPacer(qint64 size, std::chrono::milliseconds stallNotice, QObject *context,
                  Report reporter);
    ProgressPacer(const ProgressPacer &) = delete;
    ProgressPacer &operator=(const ProgressPacer &) = delete;

    void moved(qint64 done);
    void stop();

private:
    void report(bool stalled);

    const qint64 _size;
    Report _report;
    QElapsedTimer _clock;
    qint64 _lastReportMs = 0;
    qint64 _done = 0;
    qint64 _reported = 0;
    bool _stalled = false;
    QTimer _trailing;
    QTimer _stall;
};
