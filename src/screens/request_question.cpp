/*
 * Holds one receive request at a time until it is answered or ends. take stores what the dialog
 * shows of an asked request, and an answer, whether from answer or from the context's
 * requestAnsweredOutside, leaves through send, which passes it to the engine. checkFolder keeps
 * _folderProblem up to date; while that is not empty, accepting is blocked but refusing still
 * works. Emptying _asked is what marks the question as over.
 */
#include "request_question.h"

#include "app_context.h"
#include "control_characters.h"
#include "received_file.h"
#include "shown_text.h"
#include "transfer_service.h"

#include <QDir>

RequestQuestion::RequestQuestion(AppContext &context, QObject *parent)
    : QObject(parent)
    , _context(context)
{
    connect(&context, &AppContext::requestAnsweredOutside, this,
            [this](RequestId request, bool accept) {
                // _asked is empty between questions, so isValid() keeps an empty id from matching
                // it. The folder rule is the one answer applies.
                if (request.isValid() && request == _asked && (!accept || _folderProblem.isEmpty())) {
                    send(accept);
                }
            });
    connect(&context, &AppContext::receivedFolderChanged, this, [this] {
        if (isAsking()) {
            checkFolder();
        }
    });
}

bool RequestQuestion::take(const RequestEvents::Request &event)
{
    switch (event.kind) {
    case RequestEvents::Kind::asked:
        _asked = event.request;
        _sender = ShownText::boundedName(event.senderName);
        _senderInFull = ControlCharacters::escaped(event.senderName);
        _details = ShownText::requestDetails(_context.currentLanguage(), event.senderAddress,
                                             event.batch.batchCount);
        // Before askedNew, so that its listeners find the folder problem already worked out.
        checkFolder();
        Q_EMIT askedNew();
        return true;
    case RequestEvents::Kind::ended:
        // The end of an older request leaves the current question open, and one that was answered
        // brings no expiry note, since send has emptied _asked.
        if (event.request.isValid() && event.request == _asked) {
            _asked = {};
            Q_EMIT closed();
            Q_EMIT note(_context.tr(QStringLiteral("connection_request_expired")), false);
        }
        return true;
    case RequestEvents::Kind::busy:
        Q_EMIT note(
            _context.tr(QStringLiteral("busy_request_notice"),
                        {{QStringLiteral("sender"), ShownText::boundedName(event.senderName)},
                         {QStringLiteral("address"), event.senderAddress}}),
            false);
        return true;
    case RequestEvents::Kind::arrived:
    case RequestEvents::Kind::autoAccepted:
        return false;
    }
    return false;
}

void RequestQuestion::checkFolder()
{
    const QString problem = ReceivedFile::creationProblem(_context.engine().saveDirectory());
    _folderProblem = problem.isEmpty()
                         ? QString()
                         : _context.tr(QStringLiteral("request_folder_unusable"),
                                       {{QStringLiteral("message"),
                                         ControlCharacters::escaped(problem)}});
    Q_EMIT changed();
}

// True means only that the answer is on its way: send queues the call to the engine.
bool RequestQuestion::answer(bool accept)
{
    if (!isAsking() || (accept && !_folderProblem.isEmpty())) {
        return false;
    }
    send(accept);
    return true;
}

void RequestQuestion::send(bool accept)
{
    // Emptied before any signal goes out, so a slot that answers again from within one finds
    // nothing asked and the engine gets one answer.
    const RequestId request = std::exchange(_asked, {});
    // Answered, from the dialog or elsewhere: the dialog and the notification go.
    Q_EMIT closed();
    Q_EMIT _context.requestAnswered(request);
    if (accept) {
        Q_EMIT accepted();
    }
    // From the event loop, not from inside the click that answered: the engine goes on with the
    // transfer right away.
    TransferService *const engine = &_context.engine();
    // The engine is the context object, so a queued call is dropped if the engine is destroyed
    // first.
    QMetaObject::invokeMethod(
        engine, [engine, request, accept] { engine->respondToHandshake(request, accept); },
        Qt::QueuedConnection);
}

void RequestQuestion::useDefaultFolder()
{
    if (const QString problem = _context.useDefaultReceivedFolder(); !problem.isEmpty()) {
        Q_EMIT note(_context.tr(QStringLiteral("folder_not_usable"),
                                {{QStringLiteral("message"), ControlCharacters::escaped(problem)}}),
                    true);
    }
}

void RequestQuestion::chooseFolder(const QUrl &folder)
{
    // A URL that is not a local file becomes an empty path and is still passed on; /home/a/../b
    // becomes /home/b.
    const QString path = folder.isLocalFile() ? QDir::cleanPath(folder.toLocalFile()) : QString();
    if (const QString problem = _context.chooseReceivedFolder(path); !problem.isEmpty()) {
        Q_EMIT note(_context.tr(QStringLiteral("folder_not_usable"),
                                {{QStringLiteral("message"), ControlCharacters::escaped(problem)}}),
                    true);
    }
}
