#include "transfer_service.h"

#include "incoming_request.h"
#include "transfer_store.h"
#include "utils/default_received_folder.h"
#include "wire_protocol.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSysInfo>
#include <QTcpServer>
#include <QTcpSocket>

TransferService::TransferService(TransferServiceConfig config, QObject *parent)
    : QObject(parent)
    , _config(std::move(config))
    , _broadcast(new PresenceBroadcast(
          _config.discoveryPort, [this] { return getIpAddresses(); }, this))
    , _discovery(new DeviceDiscovery(_config.discoveryPort, this))
{
    _deviceName = QSysInfo::machineHostName();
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

TransferStore &TransferService::store()
{
    if (!_store) {
        _store = std::make_unique<TransferStore>(_config.storeFile);
        // Only this program writes the default folder: what is there already was received.
        _store->importOnce(defaultReceivedFolder());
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
