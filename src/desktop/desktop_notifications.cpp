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

} // namespace

DesktopNotifications::DesktopNotifications(QDBusConnection bus, QObject *parent)
    : QObject(parent)
    , _bus(std::move(bus))
{
    _bus.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                 SLOT(onActionInvoked(uint, QString)));
    _bus.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                 SLOT(onClosed(uint, uint)));
}

void DesktopNotifications::notify(const QString &summary, const QString &body,
                                  const QStringList &actions, int timeoutMs, uint *idSlot)
{
    QDBusMessage call =
        QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("skimlane")}};
    call << QStringLiteral("Skimlane") << *idSlot << QStringLiteral("skimlane") << summary << body
         << actions << hints << timeoutMs;
    // Asynchronous: a missing or slow service never holds up the window.
    auto *const watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [idSlot](QDBusPendingCallWatcher *finished) {
                const QDBusPendingReply<uint> reply = *finished;
                if (!reply.isError()) {
                    *idSlot = reply.value();
                }
                finished->deleteLater();
            });
}

void DesktopNotifications::showRequest(const QString &summary, const QString &body,
                                       const QString &acceptText, const QString &rejectText)
{
    notify(summary, body, {acceptAction, acceptText, rejectAction, rejectText}, requestTimeoutMs,
           &_requestId);
}

void DesktopNotifications::closeRequest()
{
    if (_requestId == 0) {
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface,
                                                       QStringLiteral("CloseNotification"));
    call << std::exchange(_requestId, 0u);
    _bus.asyncCall(call);
}

void DesktopNotifications::showReceived(const QString &summary, const QString &body,
                                        const QString &openFolderText, const QString &folder)
{
    _receivedFolder = folder;
    notify(summary, body, {openFolderAction, openFolderText}, receivedTimeoutMs, &_receivedId);
}

void DesktopNotifications::onActionInvoked(uint id, const QString &action)
{
    if (id != 0 && id == _requestId && (action == acceptAction || action == rejectAction)) {
        // Answered: the question leaves the screen, as the dialog does.
        closeRequest();
        Q_EMIT requestAnswered(action == acceptAction);
    } else if (id != 0 && id == _receivedId && action == openFolderAction) {
        Q_EMIT openFolderRequested(_receivedFolder);
    }
}

void DesktopNotifications::onClosed(uint id, uint)
{
    if (id == _requestId) {
        _requestId = 0;
    }
}
