/*
 * Listens to the engine and, while the window is not active, words its events as notifications.
 * onRequestAsked() keeps the request in _notified and shows it, answeredHere() passes a click on
 * to that object, and the object's answered or ended signal then forgets it and closes the
 * notification. Busy notices and finished receives are shown without being followed.
 */
#include "request_notifier.h"

#include "app_context.h"
#include "control_characters.h"
#include "desktop_notifications.h"
#include "incoming_request.h"
#include "received_file.h"
#include "request_event.h"
#include "shown_text.h"
#include "transfer_service.h"
#include "window_front.h"

#include <QFileInfo>

namespace {

// The service may read markup in bodies: text from outside shows as it is, never as markup.
QString notificationText(const QString &text)
{
    return ControlCharacters::escaped(text).toHtmlEscaped();
}

} // namespace

RequestNotifier::RequestNotifier(AppContext &context, DesktopNotifications &notifications,
                                 QWindow *window, QObject *parent)
    : QObject(parent)
    , _context(context)
    , _notifications(notifications)
    , _window(window)
{
    connect(&context.engine(), &TransferService::transferEvents, this,
            &RequestNotifier::onTransferEvent);
    connect(&context.engine(), &TransferService::requestAsked, this,
            &RequestNotifier::onRequestAsked);
    connect(&notifications, &DesktopNotifications::requestAnswered, this,
            &RequestNotifier::answeredHere);
    connect(&notifications, &DesktopNotifications::openFolderRequested, this,
            [this](const QString &folder) { _context.fileOpener().open(folder); });
}

bool RequestNotifier::windowIsActive() const
{
    // A null or destroyed window counts as inactive, so notifications still go out.
    return _window && _window->isVisible() && _window->isActive();
}

void RequestNotifier::answeredHere(bool accept)
{
    // A local copy, because answering can emit answered, which runs forget() and empties
    // _notified.
    const QPointer<IncomingRequest> request = _notified;
    if (!request) {
        return;
    }
    // Nothing can be stored yet: the dialog offers another folder.
    if (accept && !ReceivedFile::creationProblem(_context.engine().saveDirectory()).isEmpty()) {
        // The request is left unanswered for the dialog. Its notification was closed before this
        // signal came, so nothing remains here to follow.
        forget();
        if (_window) {
            bringToFront(_window);
        }
        return;
    }
    // The same answer as the dialog's, to the same request: the dialog closes with it.
    request->answer(accept);
}

void RequestNotifier::forget()
{
    if (_notified) {
        // Drops both the answered and the ended connection of this request in one call.
        disconnect(std::exchange(_notified, nullptr), nullptr, this, nullptr);
    }
}

void RequestNotifier::onRequestAsked(IncomingRequest *request)
{
    // A request asked while the window is active is not notified later, even if the window then
    // loses focus.
    if (windowIsActive()) {
        return;
    }
    // Without this, an earlier request that ends later would close the notification of the new
    // one.
    forget();
    const RequestEvents::Request &facts = request->facts();
    QString body = _context.tr(QStringLiteral("notification_request_body"),
                               {{"sender", ShownText::boundedName(facts.senderName)}})
                       .toHtmlEscaped() +
                   QLatin1Char('\n') +
                   notificationText(ShownText::requestDetails(
                       _context.currentLanguage(), facts.senderAddress, facts.batch.batchCount));
    // Tells the user before the click why accepting will lead to the window instead of starting
    // the receive.
    if (const QString problem = ReceivedFile::creationProblem(_context.engine().saveDirectory());
        !problem.isEmpty()) {
        body += QLatin1Char('\n') +
                notificationText(
                    _context.tr(QStringLiteral("request_folder_unusable"), {{"message", problem}}));
    }
    _notified = request;
    // Answered here or in the window, or gone unanswered: nothing is left to answer.
    const auto close = [this] {
        // After a click the notification is already closed and closeRequest() finds nothing more
        // to do; after an answer in the window it is what removes it.
        forget();
        _notifications.closeRequest();
    };
    connect(request, &IncomingRequest::answered, this, close);
    connect(request, &IncomingRequest::ended, this, close);
    _notifications.showRequest(_context.tr(QStringLiteral("receive_request_title")), body,
                               _context.tr(QStringLiteral("accept")),
                               _context.tr(QStringLiteral("reject")));
    if (_window) {
        // 0 sets no time limit: the alert lasts until the window becomes active.
        _window->alert(0);
    }
}

void RequestNotifier::onTransferEvent(const TransferEvent &event)
{
    if (event.direction != TransferDirection::receive) {
        return;
    }
    if (event.status == TransferStatus::connecting) {
        const std::optional<RequestEvents::Request> request = RequestEvents::decode(event);
        if (!request) {
            return;
        }
        // Other kinds are passed over here; requests to be answered come through onRequestAsked().
        if (request->kind == RequestEvents::Kind::busy && !windowIsActive()) {
            // For a busy event, fileName carries the sender's name.
            _notifications.showNote(_context.tr(QStringLiteral("receive_request_title")),
                                    notificationText(_context.tr(
                                        QStringLiteral("busy_request_notice"),
                                        {{"sender", ShownText::boundedName(event.fileName)},
                                         {"address", event.senderAddress}})));
        }
        return;
    }
    // Only the last file of a batch is told: with batchCount 3, indexes 1 and 2 pass silently and
    // 3 shows the notification.
    if (event.status == TransferStatus::completed && event.accepted && !windowIsActive() &&
        event.currentIndex >= event.batchCount) {
        const QString summary = event.batchCount > 1
                                    ? _context.tr(QStringLiteral("files_received_count"),
                                                  {{"count", QString::number(event.batchCount)}})
                                    : _context.tr(QStringLiteral("file_received"));
        // For a completed receive, message is read as the stored file's path, and its parent
        // folder is what the button opens. The body names the last file only, even when the
        // summary gives a count.
        _notifications.showReceived(summary, notificationText(event.fileName),
                                    _context.tr(QStringLiteral("open_folder")),
                                    QFileInfo(event.message).absolutePath());
    }
}
