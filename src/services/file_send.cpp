#include "file_send.h"

#include <QMetaObject>

#include <utility>

// Resumes the awaiting task right as the outcome is known, not a turn of the loop later: a
// folder of small files waits for one outcome per file.
struct FileSend::Outcome {
    FileSend *send;
    bool await_ready() const noexcept { return send->_sent.has_value(); }
    void await_suspend(std::coroutine_handle<> waiting) const noexcept
    {
        send->_waiting = waiting;
    }
    void await_resume() const noexcept {}
};

void FileSend::Release::operator()(FileSend *send) const
{
    QObject::disconnect(send, nullptr, nullptr, nullptr);
    send->deleteLater();
}

FileSend::FileSend(const QObject &engine)
{
    // The last event is posted to this object, not to the engine, so it arrives all the same; a
    // send that never reported one ends as failed, after whatever was posted before.
    connect(&engine, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(this, [this] { finish(false); }, Qt::QueuedConnection);
    });
}

QCoro::Task<bool> FileSend::sent()
{
    co_await Outcome{this};
    co_return _sent.value_or(false);
}

void FileSend::report(const TransferEvent &event)
{
    QMetaObject::invokeMethod(
        this,
        [this, event] {
            Q_EMIT happened(event);
            if (event.status == TransferStatus::completed ||
                event.status == TransferStatus::error) {
                finish(event.status == TransferStatus::completed);
            }
        },
        Qt::QueuedConnection);
}

void FileSend::finish(bool sent)
{
    if (_sent) {
        return;
    }
    _sent = sent;
    Q_EMIT finished(sent);
    // Last: whoever awaits the outcome resumes here, and may let go of this send.
    if (const std::coroutine_handle<> waiting = std::exchange(_waiting, nullptr)) {
        waiting.resume();
    }
}
