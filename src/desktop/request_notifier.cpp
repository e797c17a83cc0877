#include "request_notifier.h"

#include "app_context.h"
#include "control_characters.h"
#include "desktop_notifications.h"
#include "transfer_service.h"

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
    // The same answer as the dialog's: the page that shows the dialog closes it and answers.
    connect(&notifications, &DesktopNotifications::requestAnswered, &context,
            &AppContext::requestAnsweredOutside);
    connect(&notifications, &DesktopNotifications::openFolderRequested, this,
            [this](const QString &folder) { _context.fileOpener().open(folder); });
}

bool RequestNotifier::windowIsActive() const
{
    return _window && _window->isVisible() && _window->isActive();
}

void RequestNotifier::onTransferEvent(const TransferEvent &event)
{
    if (event.direction != TransferDirection::receive) {
        return;
    }
    if (event.status == TransferStatus::connecting &&
        event.message == QLatin1String("CONNECT_REQUEST")) {
        if (windowIsActive()) {
            return;
        }
        QString body = _context.tr(QStringLiteral("notification_request_body"),
                                   {{"sender", notificationText(event.fileName)}});
        QString details = notificationText(event.senderAddress);
        if (event.batchCount > 1) {
            details +=
                QStringLiteral(" · ") + _context.tr(QStringLiteral("request_file_count"),
                                                    {{"count", QString::number(event.batchCount)}});
        }
        if (!details.isEmpty()) {
            body += QLatin1Char('\n') + details;
        }
        _notifications.showRequest(_context.tr(QStringLiteral("receive_request_title")), body,
                                   _context.tr(QStringLiteral("accept")),
                                   _context.tr(QStringLiteral("reject")));
        if (_window) {
            _window->alert(0);
        }
        return;
    }
    if (event.status == TransferStatus::connecting) {
        // The sender gave up or the wait ran out: nothing is left to answer.
        if (event.message == QLatin1String("CONNECT_REQUEST_ENDED")) {
            _notifications.closeRequest();
        }
        return;
    }
    // Answered (the transfer or its refusal follows): the question is no longer open.
    _notifications.closeRequest();
    if (event.status == TransferStatus::completed && !windowIsActive() &&
        event.currentIndex >= event.batchCount) {
        const QString summary = event.batchCount > 1
                                    ? _context.tr(QStringLiteral("files_received_count"),
                                                  {{"count", QString::number(event.batchCount)}})
                                    : _context.tr(QStringLiteral("file_received"));
        _notifications.showReceived(summary, notificationText(event.fileName),
                                    _context.tr(QStringLiteral("open_folder")),
                                    QFileInfo(event.message).absolutePath());
    }
}
