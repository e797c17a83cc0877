/*
 * Sends Notify and CloseNotification calls over D-Bus and turns the service's signals back into Qt
 * signals. The show methods go through notify(), each with its own Slot, whose id lets a later
 * call replace the notification on screen and lets an incoming signal be matched to it. Calls are
 * asynchronous, so a slot's id lags behind them; pending and closesOwed bridge that gap when a
 * request is closed before its id is known.
 */
#include "desktop_notifications.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
const QString acceptAction = QStringLiteral("accept");
const QString rejectAction = QStringLiteral("reject");
const QString openFolderAction = QStringLiteral("open-folder");
// As long as the sender waits for an answer.
constexpr int requestTimeoutMs = 30000;
constexpr int receivedTimeoutMs = 10000;
constexpr int noteTimeoutMs = 10000;

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , _bus(std::move(bus))
{
    // SLOT() is looked up by name at run time: a renamed slot or changed parameter list still
    // compiles but no longer connects.
    _bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    _bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint)));
}

void DesktopNotifications::notify(const QString &summary, const QString &body,
                                  const QStringList &actions, int timeoutMs, Slot *slot)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("skimlane")}};
    // The id sent is the one to replace; 0 asks for a new notification.
    call << QStringLiteral("Skimlane") << slot->id << QStringLiteral("skimlane") << summary << body
         << actions << hints << timeoutMs;
    ++slot->pending;
    // Asynchronous: a missing or slow service never holds up the window.
    auto *const watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    // slot points at a member of this object, which is also the connection's context, so the
    // lambda cannot run after the slot is gone.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, slot](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<uint> reply = *finished;
                finished->deleteLater();
                --slot->pending;
                // Two calls pending at closeRequest() and a third made afterwards: closesOwed is
                // 2, so the first two replies are closed and only the third sets the id.
                if (slot->closesOwed > 0) {
                    // Closed while the service was still showing it.
                    --slot->closesOwed;
                    if (!reply.isError()) {
                        close(reply.value());
                    }
                    return;
                }
                if (!reply.isError()) {
                    slot->id = reply.value();
                }
            });
}

void DesktopNotifications::close(uint id)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface,
                                                       QStringLiteral("CloseNotification"));
    call << id;
    _bus.asyncCall(call);
}

void DesktopNotifications::showRequest(const QString &summary, const QString &body,
                                       const QString &acceptText, const QString &rejectText)
{
    notify(summary, body, {acceptAction, acceptText, rejectAction, rejectText}, requestTimeoutMs,
           &_request);
}

void DesktopNotifications::closeRequest()
{
    // Assigned, not added: pending still counts calls an earlier close has marked, so closing
    // twice owes nothing twice.
    _request.closesOwed = _request.pending;
    if (_request.id != 0) {
        close(std::exchange(_request.id, 0u));
    }
}

void DesktopNotifications::showNote(const QString &summary, const QString &body)
{
    notify(summary, body, {}, noteTimeoutMs, &_note);
}

void DesktopNotifications::showReceived(const QString &summary, const QString &body,
                                        const QString &openFolderText, const QString &folder)
{
    _receivedFolder = folder;
    notify(summary, body, {openFolderAction, openFolderText}, receivedTimeoutMs, &_received);
}

void DesktopNotifications::onActionInvoked(uint id, const QString &action)
{
    if (id != 0 && id == _request.id && (action == acceptAction || action == rejectAction)) {
        // Answered: the question leaves the screen, as the dialog does.
        closeRequest();
        // The id is already zeroed here, so a second click signal for it matches nothing, and a
        // receiver may call closeRequest() again.
        Q_EMIT requestAnswered(action == acceptAction);
    } else if (id != 0 && id == _received.id && action == openFolderAction) {
        Q_EMIT openFolderRequested(_receivedFolder);
    }
}

void DesktopNotifications::onClosed(uint id, uint)
{
    // Dismissal or expiry only frees the slot; it is not taken as an answer to a request.
    for (Slot *slot : {&_request, &_note, &_received}) {
        if (id != 0 && id == slot->id) {
            slot->id = 0;
        }
    }
}
