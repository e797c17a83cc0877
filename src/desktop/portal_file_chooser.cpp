#include "portal_file_chooser.h"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QWindow>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Errors that say there is no chooser on this desktop, rather than that this one failed.
bool meansNoChooser(const QDBusError &error)
{
    switch (error.type()) {
    case QDBusError::ServiceUnknown:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
    case QDBusError::UnknownObject:
    case QDBusError::NoReply:
    case QDBusError::Timeout:
        return true;
    default:
        // A portal whose backend could not be started answers with an error of its own.
        return error.name().startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn"));
    }
}

// Where the portal answers a request made with token: a path it builds from the caller's
// unique bus name, so that no fast answer is missed.
QString handlePath(const QDBusConnection &bus, const QString &token)
{
    QString sender = bus.baseService().mid(1);
    sender.replace(QLatin1Char('.'), QLatin1Char('_'));
    return QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
}

} // namespace

PortalFileChooser::PortalFileChooser(QDBusConnection bus, QObject *parent)
    : DesktopFileChooser(parent)
    , _bus(std::move(bus))
{
}

void PortalFileChooser::open(QWindow *parent, const QString &title, const QUrl &folder,
                             bool folders)
{
    if (!_available || !_bus.isConnected()) {
        _available = false;
        Q_EMIT unavailable();
        return;
    }
    unfollow();
    _open = true;
    const QString token = QStringLiteral("skimlane%1").arg(++_requests);
    follow(handlePath(_bus, token));

    QVariantMap options{{QStringLiteral("handle_token"), token},
                        {QStringLiteral("multiple"), true},
                        {QStringLiteral("modal"), true}};
    if (folders) {
        options.insert(QStringLiteral("directory"), true);
    }
    if (folder.isLocalFile()) {
        // A byte string ending in a zero byte, as the portal takes paths.
        QByteArray path = QFile::encodeName(QDir::cleanPath(folder.toLocalFile()));
        path.append('\0');
        options.insert(QStringLiteral("current_folder"), path);
    }
    const QString parentWindow =
        parent && QGuiApplication::platformName() == QLatin1String("xcb")
            ? QStringLiteral("x11:%1").arg(parent->winId(), 0, 16)
            : QString();
    QDBusMessage call = QDBusMessage::createMethodCall(
        portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.FileChooser"), QStringLiteral("OpenFile"));
    call << parentWindow << title << options;
    // The portal and its backend may be started for this call.
    auto *const watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, 20000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
        watcher->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
        if (!_open) {
            return;
        }
        if (reply.isError()) {
            answered();
            if (meansNoChooser(reply.error())) {
                _available = false;
                Q_EMIT unavailable();
            } else {
                Q_EMIT failed(reply.error().message());
            }
            return;
        }
        // Older portals answer on a path of their own choosing.
        if (reply.value().path() != _handle) {
            unfollow();
            follow(reply.value().path());
        }
    });
}

void PortalFileChooser::follow(const QString &handle)
{
    _handle = handle;
    _bus.connect(portalService, _handle, requestInterface, QStringLiteral("Response"), this,
                 SLOT(onResponse(uint, QVariantMap)));
}

void PortalFileChooser::unfollow()
{
    if (!_handle.isEmpty()) {
        _bus.disconnect(portalService, _handle, requestInterface, QStringLiteral("Response"), this,
                        SLOT(onResponse(uint, QVariantMap)));
        _handle.clear();
    }
}

void PortalFileChooser::answered()
{
    _open = false;
    unfollow();
}

void PortalFileChooser::onResponse(uint code, const QVariantMap &results)
{
    if (!_open) {
        return;
    }
    answered();
    // 0: chosen; 1: cancelled; anything else: the dialog could not be shown.
    if (code == 1) {
        Q_EMIT chosen({});
        return;
    }
    if (code != 0) {
        _available = false;
        Q_EMIT unavailable();
        return;
    }
    QList<QUrl> urls;
    for (const QString &uri : results.value(QStringLiteral("uris")).toStringList()) {
        urls.append(QUrl(uri));
    }
    Q_EMIT chosen(urls);
}
