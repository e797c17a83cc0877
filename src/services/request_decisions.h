#pragma once

#include "batch_acceptance.h"
#include "busy_notices.h"
#include "request_event.h"
#include "transfer_event.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>

class IncomingRequest;
class QTcpSocket;
class TransferStore;

// Who is let in: first come, first served; the rest of a batch the user accepted goes through
// unasked; always-accept answers for the user while the folder takes files; everything else
// waits for the user as the one IncomingRequest. Counts the accepted transfers still running,
// which keep the receiver busy.
class RequestDecisions : public QObject {
    Q_OBJECT

public:
    // A request's answer (1, 2 or 3); folderChecked when it was given unasked, in the same turn
    // of the loop as the check that the folder takes files.
    struct Decision {
        int answer;
        bool folderChecked = false;
    };

    RequestDecisions(std::chrono::milliseconds decisionTimeout,
                     std::function<TransferStore &()> store, QObject *parent = nullptr);

    void setAlwaysAccept(bool accept) { _alwaysAccept = accept; }
    bool alwaysAccept() const { return _alwaysAccept; }

    // Decides a request for one file of batch; folder: where it would be stored. On 1 the
    // transfer holds the receiver until transferEnded(). A request that ends unanswered
    // (time-out, sender gone) is announced as ended.
    QCoro::Task<Decision> decide(quint32 sender, QString senderName, BatchInfo batch,
                                 QTcpSocket *connection, RequestId request, QString folder);
    // The same for a request that names neither sender nor batch: it is asked by its address.
    QCoro::Task<Decision> decideUnnamed(quint32 sender, QTcpSocket *connection, RequestId request,
                                        QString folder);

    // Answers whichever request waits for the user.
    void respond(bool accept);
    // An accepted file was stored whole, or failed: the batch goes on, or stops there.
    void batchFileEnded(quint32 sender, const BatchInfo &batch, bool whole);
    // An accepted transfer no longer holds the receiver.
    void transferEnded() { --_busyTransfers; }
    // The user cancelled receiving: whatever comes next of the accepted batch is asked again.
    void forgetAcceptedBatch() { _batchAcceptance.clear(); }
    // Refuses every request still open, for a shutdown: their waits resume at once.
    void endOpen();

Q_SIGNALS:
    void happened(const TransferEvent &event);
    // Right after the request's asked event.
    void asked(IncomingRequest *request);

private:
    // First come, first served: while one request waits for the user every other is answered
    // busy, and the waiting one is never replaced.
    QCoro::Task<Decision> ask(RequestEvents::Request facts, QTcpSocket *connection, QString folder);
    // The busy answer to a request, told to the user once per address while the receiver is
    // held (a busy request event).
    int answerBusy(RequestEvents::Request request);
    void tell(const RequestEvents::Request &request);

    const std::chrono::milliseconds _decisionTimeout;
    const std::function<TransferStore &()> _store;
    bool _alwaysAccept = false;
    // Accepted transfers still running: the receiver is busy while any runs.
    int _busyTransfers = 0;
    // The one request that waits for its user.
    QPointer<IncomingRequest> _pendingRequest;
    BatchAcceptance _batchAcceptance;
    BusyNotices _busyNotices;
};
