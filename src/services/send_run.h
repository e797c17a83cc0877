#pragma once

#include "send_run_progress.h"
#include "transfer_event.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class TransferService;

// One file of a batch as it was when chosen: a missing file counts 0 bytes.
struct SendFile {
    QString path;
    QString name;
    qint64 size = 0;
    // The name the receiver is told, when it is not the file's own: a folder's file carries
    // its path inside the folder's parent.
    QString wireName{};
    // The chosen folder the file was found in (empty for a file chosen by itself): its files
    // show as one row.
    QString folder{};

    static SendFile at(const QString &path);
    bool operator==(const SendFile &) const = default;
};

// One receiver of a send run: where it is, and what to call it in messages.
struct SendTarget {
    QString address;
    QString name;

    bool operator==(const SendTarget &) const = default;
};

// One send run: a task per receiver, all at once; each sends its files of the batch in order
// (all of them unless a plan says which), each as soon as the one before is confirmed, and stops
// at its first failure or at a cancel. A receiver that answers busy to a later file of a batch it
// accepted is asked again a few times before that file fails. Observers follow it through its
// signals, which always name a file by its index in the batch, and through its figures, which
// it adds up before each signal.
//
// The run keeps itself alive until every task has ended, so an observer may go away at any
// moment: its connections go with it and nothing of it is touched afterwards.
class SendRun : public QObject, public std::enable_shared_from_this<SendRun> {
    Q_OBJECT

public:
    // plans: for each receiver, the indexes of the files it gets, in order; empty means every
    // receiver gets the whole batch.
    // batchIds: for each receiver, the batch id it knows the batch by from an earlier run of the
    // same batch (so that it keeps the rest with what it has); empty or missing ones are new.
    static std::shared_ptr<SendRun> create(TransferService &engine, QList<SendFile> files,
                                           const QList<SendTarget> &receivers,
                                           QList<QList<int>> plans = {},
                                           QStringList batchIds = {});
    ~SendRun() override;

    // "receiver-time": different for every receiver of every run.
    static QString batchIdFor(int receiver);

    // Starts every receiver's task, once earlier (when given) has ended: its sends may still
    // hold the receivers this run asks again. finished() follows once all tasks have ended.
    void start(std::shared_ptr<SendRun> earlier = {});
    // Every task stops before its next file; the engine closes the sends in flight.
    void cancel();
    bool isCancelled() const { return _cancelled; }

    const QList<SendFile> &files() const { return _files; }
    const QStringList &addresses() const { return _addresses; }
    // The batch id each receiver is sent the batch under.
    const QStringList &batchIds() const { return _batchIds; }
    // The bytes of the run added up, up to the latest signal.
    const SendRunProgress &progress() const { return _progress; }

Q_SIGNALS:
    // The receiver's task moves on to this file (indexes 0-based).
    void fileStarting(int receiver, int file);
    // An event of a file whose outcome is still open; its completed or error event is the last.
    void fileEvent(int receiver, int file, const TransferEvent &event);
    // The file's outcome, once, after its last event.
    void fileFinished(int receiver, int file, bool sent);
    // Every task has ended; allSent when every receiver got every file and nobody cancelled.
    void finished(bool allSent);

private:
    SendRun(TransferService &engine, QList<SendFile> files, const QList<SendTarget> &receivers,
            QList<QList<int>> plans, const QStringList &batchIds);

    static QCoro::Task<> drive(std::shared_ptr<SendRun> run, std::shared_ptr<SendRun> earlier);
    static QCoro::Task<bool> sendToReceiver(std::shared_ptr<SendRun> run, int receiver);
    void tellStarting(int receiver, int file);
    void tell(int receiver, int file, const TransferEvent &event);

    TransferService &_engine;
    const QList<SendFile> _files;
    QStringList _addresses;
    const QList<QList<int>> _plans;
    QStringList _batchIds;
    SendRunProgress _progress;
    bool _cancelled = false;
    bool _engineGone = false;
    // Set as finished() goes out: a later run waits for nothing then.
    bool _ended = false;
};
