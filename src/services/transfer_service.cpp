#include "transfer_service.h"

#include "incoming_request.h"
#include "transfer_store.h"
#include "utils/device_name.h"
#include "utils/preferences.h"
#include "wire_protocol.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>

#include <stdexcept>

TransferService::TransferService(TransferServiceConfig config, QObject *parent)
    : QObject(parent)
    , _config(std::move(config))
    , _broadcast(new PresenceBroadcast(
          _config.discoveryPort, [this] { return getIpAddresses(); }, this))
    , _discovery(new DeviceDiscovery(_config.discoveryPort, this))
{
    qRegisterMetaType<TransferEvent>();
    connect(_discovery, &DeviceDiscovery::happened, this, &TransferService::emitEvent);
    // Kept after discovery stops: the history names the receiver of a send by it.
    connect(_discovery, &DeviceDiscovery::happened, this, [this](const TransferEvent &event) {
        if (event.status == TransferStatus::deviceDiscovered) {
            _peerNames.heard(event.message, event.fileName);
        }
    });
}

TransferService::~TransferService()
{
    endOpenConnections();
    // Nothing waits on them any more; quiet children cannot call back while they go.
    for (QObject *child : children()) {
        child->blockSignals(true);
    }
}

void TransferService::endOpenConnections()
{
    // A coroutine still suspended here would either leak or resume into a destroyed engine
    // (sockets signal from their own destructors). Refusing open decisions and dropping every
    // connection wakes each one now, and it unwinds as after any failed transfer. A refused
    // handler writes its answer and waits again, hence the rounds.
    while (true) {
        for (IncomingRequest *request :
             findChildren<IncomingRequest *>(Qt::FindDirectChildrenOnly)) {
            request->end(WireProtocol::Answer::rejected);
        }
        const QList<QPointer<QTcpSocket>> open = _openConnections;
        if (open.isEmpty()) {
            return;
        }
        for (const QPointer<QTcpSocket> &connection : open) {
            if (connection) {
                connection->abort();
            }
        }
        _openConnections.removeAll(nullptr);
        if (_openConnections == open) {
            return; // nothing moved; never spin in a destructor
        }
    }
}

void TransferService::emitEvent(TransferEvent event)
{
    // Listeners always hear about a step after it has finished, never from inside it.
    QMetaObject::invokeMethod(
        this, [this, event = std::move(event)] { Q_EMIT transferEvents(event); },
        Qt::QueuedConnection);
}

QString TransferService::getDeviceName() const
{
    if (!_config.deviceName.isEmpty()) {
        return _config.deviceName;
    }
    // Read afresh each time: a name changed in the menu is used from the next announcement on.
    const QString stored =
        Preferences::open(_config.settingsFile)->value(Preferences::deviceName).toString();
    if (!stored.isEmpty() && DeviceName::problemOf(stored).isEmpty()) {
        return DeviceName::cleaned(stored);
    }
    return QSysInfo::machineHostName();
}

QString TransferService::getSaveDirectory() const
{
    const QString chosen =
        Preferences::open(_config.settingsFile)->value(Preferences::receivedFilesFolder).toString();
    if (!chosen.isEmpty()) {
        return QDir::cleanPath(QDir(chosen).absolutePath());
    }
    QString folder = defaultSaveDirectory();
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("Cannot create folder " + folder.toStdString());
    }
    return folder;
}

QString TransferService::defaultSaveDirectory()
{
    QString base;
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) {
        base = QFile::decodeName(home) + QLatin1String("/Downloads");
    } else if (const QString downloads =
                   QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
               !downloads.isEmpty()) {
        base = downloads;
    } else {
        base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    return QDir::cleanPath(base + QLatin1String("/ShareFiles"));
}

TransferStore &TransferService::store()
{
    if (!_store) {
        _store = std::make_unique<TransferStore>(_config.storeFile);
        // Only this program writes the default folder: what is there already was received.
        _store->importOnce(defaultSaveDirectory());
    }
    return *_store;
}

bool TransferService::deleteFile(const QString &path)
{
    QFile file(path);
    // A folder is not a file: nothing to delete, nothing to report.
    if (!file.exists() || QFileInfo(path).isDir()) {
        return false;
    }
    if (!file.remove()) {
        qInfo().noquote() << QLatin1String("Failed to delete file: ") + file.errorString();
        return false;
    }
    return true;
}

bool TransferService::startDiscovery()
{
    _discovery->start();
    return true;
}

bool TransferService::stopDiscovery()
{
    _discovery->stop();
    return true;
}

bool TransferService::alwaysAcceptTransfers() const
{
    if (_config.acceptAllOverride) {
        return true;
    }
    return Preferences::open(_config.settingsFile)
        ->value(Preferences::alwaysAcceptTransfers, false)
        .toBool();
}
