#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <algorithm>

// A 5 ms timer that records how much later than due each of its ticks came: how long the
// event loop it runs on was kept from its other work.
class LatenessProbe : public QObject {
public:
    static constexpr int tickMs = 5;

    LatenessProbe()
    {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(tickMs);
        connect(&_timer, &QTimer::timeout, this, [this] {
            const qint64 now = _clock.nsecsElapsed();
            samplesMs.append(std::max<double>(0.0, (now - _last) / 1e6 - tickMs));
            _last = now;
        });
    }
    void start()
    {
        samplesMs.clear();
        _clock.start();
        _last = 0;
        _timer.start();
    }
    void stop() { _timer.stop(); }
    double quantile(double q) const
    {
        if (samplesMs.isEmpty()) {
            return 0.0;
        }
        QList<double> sorted = samplesMs;
        std::sort(sorted.begin(), sorted.end());
        return sorted.at(std::min<qsizetype>(sorted.size() - 1, q * sorted.size()));
    }

    QList<double> samplesMs;

private:
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
};
