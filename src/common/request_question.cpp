/*
 * Puts one incoming request at a time to the user and turns its outcome into signals for the
 * screen. ask() copies the request's texts, subscribes to its answered and ended signals and
 * checks the save folder. answer() only passes the choice on; it is the request's answered signal
 * that closes the question, so an answer given elsewhere takes the same path. A folder problem
 * blocks acceptance but not refusal.
 */
#include "request_question.h"

#include "app_context.h"
#include "control_characters.h"
#include "incoming_request.h"
#include "received_file.h"
#include "shown_text.h"
#include "transfer_service.h"

#include <QDir>

RequestQuestion::RequestQuestion(AppContext &context, QObject *parent)
    : QObject(parent)
    , _context(context)
{
    connect(&context, &AppContext::receivedFolderChanged, this, [this] {
        if (isAsking()) {
            checkFolder();
        }
    });
}

bool RequestQuestion::isAsking() const
{
    return _asked && _asked->isOpen();
}

void RequestQuestion::ask(IncomingRequest *request)
{
    // Without this, a replaced request could still close the new question, and the same request
    // handed over twice would report everything twice.
    if (_asked) {
        disconnect(_asked, nullptr, this, nullptr);
    }
    _asked = request;
    const RequestEvents::Request &facts = request->facts();
    _sender = ShownText::boundedName(facts.senderName);
    _senderInFull = ControlCharacters::escaped(facts.senderName);
    _details = ShownText::requestDetails(_context.currentLanguage(), facts.senderAddress,
                                         facts.batch.batchCount);
    // Answered here or from a notification: the dialog goes either way.
    connect(request, &IncomingRequest::answered, this, [this](bool accept) {
        close();
        if (accept) {
            Q_EMIT accepted();
        }
    });
    connect(request, &IncomingRequest::ended, this, [this] {
        close();
        Q_EMIT note(_context.tr(QStringLiteral("connection_request_expired")), false);
    });
    // Its changed() also publishes the sender and details set above, so it comes before askedNew()
    // for the dialog to open on current texts.
    checkFolder();
    Q_EMIT askedNew();
}

void RequestQuestion::close()
{
    if (_asked) {
        // Cleared and disconnected before closed() goes out: isAsking() is already false for its
        // receivers, and an ended that follows an answer adds no expiry note.
        disconnect(std::exchange(_asked, nullptr), nullptr, this, nullptr);
    }
    Q_EMIT closed();
}

bool RequestQuestion::take(const RequestEvents::Request &event)
{
    switch (event.kind) {
    case RequestEvents::Kind::asked:
    case RequestEvents::Kind::ended:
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

bool RequestQuestion::answer(bool accept)
{
    // The order matters: isAsking() is what keeps _asked from being null in the last call.
    return isAsking() && (!accept || _folderProblem.isEmpty()) && _asked->answer(accept);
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
    // A URL that is not a local file becomes an empty path, which chooseReceivedFolder() still
    // gets to judge.
    const QString path = folder.isLocalFile() ? QDir::cleanPath(folder.toLocalFile()) : QString();
    if (const QString problem = _context.chooseReceivedFolder(path); !problem.isEmpty()) {
        Q_EMIT note(_context.tr(QStringLiteral("folder_not_usable"),
                                {{QStringLiteral("message"), ControlCharacters::escaped(problem)}}),
                    true);
    }
}
