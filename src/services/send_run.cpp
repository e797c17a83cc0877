#include "send_run.h"

#include "file_send.h"
#include "transfer_service.h"

#include <QCoroSignal>
#include <QCoroTimer>
#include <QFileInfo>
#include <QTimer>

#include <array>
#include <chrono>
#include <coroutine>
#include <numeric>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

// A receiver that answers busy to a later file of the batch it accepted is still finishing the
// file before (or another sender's): it is asked again after these waits, the last one
// repeated, until busyRetryBudget has passed.
constexpr std::array busyRetryWaits{25ms, 50ms, 100ms, 250ms, 500ms};
constexpr auto busyRetryBudget = 5000ms;

// Resumes on the next turn of the event loop, after whatever was already queued: a cancel made
// on the previous file's last event then comes before the next file starts.
struct NextTurn {
    QObject *context;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) const
    {
        QTimer::singleShot(0, context, [waiting] { waiting.resume(); });
    }
    void await_resume() const noexcept {}
};

bool isBusyAnswer(const TransferEvent &event)
{
    return event.status == TransferStatus::error &&
           event.message.contains(QLatin1String("busy connected to another device"));
}

} // namespace

SendFile SendFile::at(const QString &path)
{
    const QFileInfo info(path);
    return {path, info.fileName(), info.isFile() ? info.size() : 0};
}

namespace {

QList<QList<int>> wholeBatchFor(qsizetype receivers, qsizetype files)
{
    QList<int> all(files);
    std::iota(all.begin(), all.end(), 0);
    return QList<QList<int>>(receivers, all);
}

QList<qint64> sizesOf(const QList<SendFile> &files)
{
    QList<qint64> sizes;
    for (const SendFile &file : files) {
        sizes.append(file.size);
    }
    return sizes;
}

QStringList namesOf(const QList<SendTarget> &receivers)
{
    QStringList names;
    for (const SendTarget &receiver : receivers) {
        names.append(receiver.name);
    }
    return names;
}

} // namespace

std::shared_ptr<SendRun> SendRun::create(TransferService &engine, QList<SendFile> files,
                                         const QList<SendTarget> &receivers,
                                         QList<QList<int>> plans, QStringList batchIds)
{
    if (plans.isEmpty()) {
        plans = wholeBatchFor(receivers.size(), files.size());
    }
    // The constructor is private, so make_shared cannot reach it.
    return std::shared_ptr<SendRun>(
        new SendRun(engine, std::move(files), receivers, std::move(plans), batchIds));
}

SendRun::SendRun(TransferService &engine, QList<SendFile> files, const QList<SendTarget> &receivers,
                 QList<QList<int>> plans, const QStringList &batchIds)
    : _engine(engine)
    , _files(std::move(files))
    , _plans(std::move(plans))
    , _progress(sizesOf(_files), namesOf(receivers), _plans)
{
    Q_ASSERT(_plans.size() == receivers.size());
    for (int receiver = 0; receiver < receivers.size(); ++receiver) {
        _addresses.append(receivers[receiver].address);
        const QString known = batchIds.value(receiver);
        _batchIds.append(known.isEmpty() ? batchIdFor(receiver) : known);
    }
    // An engine that goes first ends the sends in flight as failed; the run asks it for nothing
    // more.
    connect(&_engine, &QObject::destroyed, this, [this] {
        _engineGone = true;
        _cancelled = true;
        // Whoever listened is going with the engine: the tasks end without a word.
        disconnect(this, nullptr, nullptr, nullptr);
    });
}

SendRun::~SendRun() = default;

QString SendRun::batchIdFor(int receiver)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return QStringLiteral("%1-%2").arg(micros.count()).arg(receiver);
}

void SendRun::start(std::shared_ptr<SendRun> earlier)
{
    drive(shared_from_this(), std::move(earlier));
}

void SendRun::cancel()
{
    _cancelled = true;
    if (!_engineGone) {
        _engine.cancelTransfer();
    }
}

QCoro::Task<> SendRun::drive(std::shared_ptr<SendRun> run, std::shared_ptr<SendRun> earlier)
{
    if (earlier && !earlier->_ended) {
        co_await qCoro(earlier.get(), &SendRun::finished);
    }
    earlier.reset();
    std::vector<QCoro::Task<bool>> tasks;
    for (int receiver = 0; receiver < run->_addresses.size(); ++receiver) {
        tasks.push_back(sendToReceiver(run, receiver));
    }
    bool allSent = true;
    for (QCoro::Task<bool> &task : tasks) {
        allSent = co_await task && allSent;
    }
    run->_ended = true;
    Q_EMIT run->finished(allSent && !run->_cancelled);
    // This may run inside the run's own event handler: let go on the next turn of the loop.
    QTimer::singleShot(0, [keep = std::move(run)] {});
}

QCoro::Task<bool> SendRun::sendToReceiver(std::shared_ptr<SendRun> run, int receiver)
{
    const QString batchId = run->_batchIds[receiver];
    // The receiver hears of its own files only: positions count within its plan.
    const QList<int> plan = run->_plans[receiver];
    const int count = static_cast<int>(plan.size());
    for (int position = 0; position < count; ++position) {
        if (position > 0) {
            co_await NextTurn{run.get()};
        }
        if (run->_cancelled) {
            co_return false;
        }
        const int file = plan[position];
        run->tellStarting(receiver, file);
        std::chrono::milliseconds waited{0};
        bool sent = false;
        for (std::size_t retry = 0;; ++retry) {
            const auto wait = busyRetryWaits[std::min(retry, busyRetryWaits.size() - 1)];
            // The first file's busy answer is the receiver's refusal of the batch, told as such.
            const bool mayRetry = position > 0 && waited + wait <= busyRetryBudget;
            const SendFile &chosen = run->_files[file];
            bool busy = false;
            const FileSend::Handle send =
                run->_engine.send(chosen.path, run->_addresses[receiver], count, batchId,
                                  position + 1, chosen.wireName);
            // Its own events only; the handle's release disconnects them before busy goes.
            connect(send.get(), &FileSend::happened, run.get(),
                    [run = run.get(), receiver, file, mayRetry, &busy](const TransferEvent &event) {
                        if (mayRetry && isBusyAnswer(event)) {
                            // Asked again: this answer is no outcome yet.
                            busy = true;
                            return;
                        }
                        run->tell(receiver, file, event);
                    });
            sent = co_await send->sent();
            if (!busy || run->_cancelled) {
                break;
            }
            co_await QCoro::sleepFor(wait);
            waited += wait;
            if (run->_cancelled) {
                break;
            }
        }
        Q_EMIT run->fileFinished(receiver, file, sent);
        if (!sent) {
            co_return false;
        }
    }
    co_return true;
}

void SendRun::tellStarting(int receiver, int file)
{
    _progress.startFile(receiver, file);
    Q_EMIT fileStarting(receiver, file);
}

void SendRun::tell(int receiver, int file, const TransferEvent &event)
{
    _progress.apply(receiver, file, event);
    Q_EMIT fileEvent(receiver, file, event);
}
