#include "launcher_progress.h"

#include "transfer_service.h"

#include <QDBusMessage>
#include <QVariantMap>

#include <cmath>
#include <numeric>

namespace {

const QString objectPath = QStringLiteral("/io/github/skimlane/Skimlane/LauncherEntry");
const QString interfaceName = QStringLiteral("com.canonical.Unity.LauncherEntry");
// Longer than the pause between two files and the wait for the next one's answer to start.
constexpr int gapMs = 3000;

// One receive at a time: its errors come without a batch.
QString keyOf(const TransferEvent &event)
{
    return event.direction == TransferDirection::receive ? QStringLiteral("receive")
                                                         : QLatin1String("send:") + event.batchId;
}

double batchFraction(const TransferEvent &event)
{
    const int count = std::max(1, event.batchCount);
    const int done = std::clamp(event.currentIndex - 1, 0, count - 1);
    return (done + std::clamp(event.progress, 0.0, 1.0)) / count;
}

} // namespace

LauncherProgress::LauncherProgress(TransferService &engine, QDBusConnection bus, QString appUri,
                                   QObject *parent)
    : QObject(parent)
    , _bus(std::move(bus))
    , _appUri(std::move(appUri))
{
    connect(&engine, &TransferService::transferEvents, this, &LauncherProgress::onEvent);
}

LauncherProgress::~LauncherProgress()
{
    // A bar left behind would stay on the dock after the program is gone.
    if (_shownVisible) {
        _batches.clear();
        publish();
    }
}

double LauncherProgress::progress() const
{
    if (_batches.isEmpty()) {
        return 0.0;
    }
    const double sum = std::accumulate(_batches.cbegin(), _batches.cend(), 0.0);
    return sum / static_cast<double>(_batches.size());
}

void LauncherProgress::onEvent(const TransferEvent &event)
{
    const bool send = event.direction == TransferDirection::send;
    const QString key = keyOf(event);
    switch (event.status) {
    case TransferStatus::connecting:
        // A request that waits for the user's answer is not a transfer yet.
        if (!send) {
            return;
        }
        break;
    case TransferStatus::transferring:
        break;
    case TransferStatus::completed:
        if (event.currentIndex >= event.batchCount || event.batchId.isEmpty()) {
            finish(key);
            return;
        }
        break;
    case TransferStatus::error:
        finish(key);
        return;
    default:
        return;
    }
    if (send && event.batchId.isEmpty()) {
        return;
    }
    delete _gaps.take(key);
    _batches.insert(key, batchFraction(event));
    if (event.status == TransferStatus::completed) {
        auto *const gap = new QTimer(this);
        gap->setSingleShot(true);
        gap->callOnTimeout(this, [this, key] { finish(key); });
        gap->start(gapMs);
        _gaps.insert(key, gap);
    }
    publish();
}

void LauncherProgress::finish(const QString &key)
{
    delete _gaps.take(key);
    if (_batches.remove(key) > 0) {
        publish();
    }
}

void LauncherProgress::publish()
{
    const bool visible = isVisible();
    const double shown = std::round(progress() * 100.0) / 100.0;
    // Progress events come ten times a second per file; the dock needs whole percents.
    if (visible == _shownVisible && (!visible || shown == _shownProgress)) {
        return;
    }
    _shownVisible = visible;
    _shownProgress = visible ? shown : -1.0;
    QDBusMessage update = QDBusMessage::createSignal(objectPath, interfaceName,
                                                     QStringLiteral("Update"));
    QVariantMap properties{{QStringLiteral("progress-visible"), visible}};
    if (visible) {
        properties.insert(QStringLiteral("progress"), shown);
    }
    update << _appUri << properties;
    _bus.send(update);
}
