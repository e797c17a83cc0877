#include "request_decisions.h"

#include "history_rows.h"
#include "incoming_request.h"
#include "received_file.h"
#include "transfer_store.h"
#include "wire_protocol.h"

#include <QHostAddress>
#include <QMetaObject>
#include <QTcpSocket>

using namespace WireProtocol;

namespace {

// Whether folder can take a file now; requests are accepted unasked only then.
bool takesFiles(const QString &folder)
{
    return ReceivedFile::creationProblem(folder).isEmpty();
}

} // namespace

RequestDecisions::RequestDecisions(std::chrono::milliseconds decisionTimeout,
                                   std::function<TransferStore &()> store, QObject *parent)
    : QObject(parent)
    , _decisionTimeout(decisionTimeout)
    , _store(std::move(store))
{
}

QCoro::Task<RequestDecisions::Decision>
RequestDecisions::decide(quint32 sender, QString senderName, BatchInfo batch,
                         QTcpSocket *connection, RequestId requestId, QString folder)
{
    const BatchAcceptance::Request request{sender, batch, senderName};
    const RequestEvents::Request facts{.request = requestId,
                                       .senderName = senderName,
                                       .senderAddress = QHostAddress(sender).toString(),
                                       .batch = batch};
    if (_batchAcceptance.covers(request, BatchAcceptance::Clock::now()) && takesFiles(folder)) {
        if (_busyTransfers > 0) {
            co_return Decision{answerBusy(facts)};
        }
        // Let in even while a stranger's request waits for the user: the batch the user
        // accepted goes on, and that question stays as it is.
        ++_busyTransfers;
        // Followed like an automatic acceptance: the screens show the transfer, nobody is asked.
        RequestEvents::Request accepted = facts;
        accepted.kind = RequestEvents::Kind::autoAccepted;
        accepted.accepted = true;
        tell(accepted);
        co_return Decision{Answer::accepted, true};
    }
    const Decision decision = co_await ask(facts, connection, std::move(folder));
    if (decision.answer == Answer::accepted) {
        _batchAcceptance.accepted(request);
    } else if (decision.answer == Answer::rejected) {
        _batchAcceptance.refused(request);
    }
    co_return decision;
}

QCoro::Task<RequestDecisions::Decision> RequestDecisions::decideUnnamed(quint32 sender,
                                                                        QTcpSocket *connection,
                                                                        RequestId requestId,
                                                                        QString folder)
{
    const QString address = QHostAddress(sender).toString();
    return ask({.request = requestId, .senderName = address, .senderAddress = address}, connection,
               std::move(folder));
}

QCoro::Task<RequestDecisions::Decision>
RequestDecisions::ask(RequestEvents::Request facts, QTcpSocket *connection, QString folder)
{
    const auto as = [&facts](RequestEvents::Kind kind, bool accepted = false) {
        RequestEvents::Request request = facts;
        request.kind = kind;
        request.accepted = accepted;
        return request;
    };
    // First come, first served: neither a transfer nor a question is ever taken over.
    if (_busyTransfers > 0 || _pendingRequest) {
        co_return Decision{answerBusy(as(RequestEvents::Kind::busy))};
    }
    // Counted busy here, where the answer is given: the request after it must hear so at once.
    // A folder that cannot take files never refuses by itself: the user is asked, told why,
    // and may choose another.
    if (_alwaysAccept && takesFiles(folder)) {
        ++_busyTransfers;
        _busyNotices.newHold();
        tell(as(RequestEvents::Kind::autoAccepted, true));
        co_return Decision{Answer::accepted, true};
    }
    if (connection->state() != QAbstractSocket::ConnectedState) {
        co_return Decision{Answer::rejected};
    }
    const QPointer<IncomingRequest> decision =
        new IncomingRequest(as(RequestEvents::Kind::asked), this);
    _pendingRequest = decision;
    _busyNotices.newHold();
    connect(connection, &QAbstractSocket::disconnected, decision,
            [decision] { decision->end(Answer::rejected); });
    tell(decision->facts());
    Q_EMIT asked(decision);
    co_await decision->completion(_decisionTimeout);
    // Out of time: whoever holds it stops asking.
    decision->end(Answer::rejected);

    const bool answered = decision->answeredByUser();
    const int answer = *decision->answer();
    if (_pendingRequest == decision) {
        _pendingRequest.clear();
    }
    decision->deleteLater();
    if (!answered) {
        // The dialog that asks for it must go: an answer now would reach nobody.
        tell(as(RequestEvents::Kind::ended));
    }
    if (answer != Answer::accepted) {
        const HistoryEntry::Result result = answered ? HistoryEntry::Result::refused
                                            : connection->state() == QAbstractSocket::ConnectedState
                                                ? HistoryEntry::Result::timedOut
                                                : HistoryEntry::Result::ended;
        _store().record(
            HistoryRows::request(facts.senderName, facts.senderAddress, facts.batch, result));
    }
    // A batch's next file may have been let in meanwhile: each accepted transfer counts.
    if (answer == Answer::accepted) {
        ++_busyTransfers;
    }
    co_return Decision{answer};
}

int RequestDecisions::answerBusy(RequestEvents::Request request)
{
    if (_busyNotices.tell(QHostAddress(request.senderAddress).toIPv4Address())) {
        _store().record(HistoryRows::request(request.senderName, request.senderAddress,
                                             request.batch, HistoryEntry::Result::busy));
        request.kind = RequestEvents::Kind::busy;
        tell(request);
    }
    return Answer::busy;
}

void RequestDecisions::tell(const RequestEvents::Request &request)
{
    Q_EMIT happened(RequestEvents::encode(request));
}

void RequestDecisions::respond(bool accept)
{
    if (_pendingRequest) {
        _pendingRequest->answer(accept);
    }
}

void RequestDecisions::batchFileEnded(quint32 sender, const BatchInfo &batch, bool whole)
{
    const BatchAcceptance::Request request{sender, batch};
    if (whole) {
        _batchAcceptance.fileReceived(request, BatchAcceptance::Clock::now());
    } else {
        _batchAcceptance.fileFailed(request);
    }
}

void RequestDecisions::endOpen()
{
    for (IncomingRequest *request : findChildren<IncomingRequest *>(Qt::FindDirectChildrenOnly)) {
        request->end(Answer::rejected);
    }
}
