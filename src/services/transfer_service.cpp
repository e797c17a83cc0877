#include "transfer_service.h"

#include "incoming_request.h"
#include "local_addresses.h"
#include "transfer_store.h"
#include "utils/default_received_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QSysInfo>
#include <QTcpSocket>

TransferService::TransferService(TransferServiceConfig config, QObject *parent)
    : QObject(parent)
    , _config(std::move(config))
    , _deviceName(QSysInfo::machineHostName())
    , _broadcast(new PresenceBroadcast(_config.discoveryPort, &LocalAddresses::ranked, this))
    , _discovery(new DeviceDiscovery(_config.discoveryPort, this))
    , _decisions(new RequestDecisions(_config.decisionTimeout, storeOnDemand(), this))
    , _server(new ReceiveServer(_config, *_decisions, storeOnDemand(), this))
    , _sender(new FileSender(
          _config, [this] { return _deviceName; }, storeOnDemand(), this))
{
    qRegisterMetaType<TransferEvent>();
    // Every part reports through the one queue, in the order things happen.
    connect(_discovery, &DeviceDiscovery::happened, this, &TransferService::emitEvent);
    connect(_decisions, &RequestDecisions::happened, this, &TransferService::emitEvent);
    connect(_server, &ReceiveServer::happened, this, &TransferService::emitEvent);
    connect(_sender, &FileSender::happened, this, &TransferService::emitEvent);
    connect(_decisions, &RequestDecisions::asked, this, [this](IncomingRequest *asked) {
        // Handed out after its event, as the stream's listeners hear it; never once it is over.
        QMetaObject::invokeMethod(
            this,
            [this, request = QPointer<IncomingRequest>(asked)] {
                if (request && request->isOpen()) {
                    Q_EMIT requestAsked(request);
                }
            },
            Qt::QueuedConnection);
    });
    connect(_discovery, &DeviceDiscovery::happened, _sender, [this](const TransferEvent &event) {
        if (event.status == TransferStatus::deviceDiscovered) {
            _sender->peerHeard(event.message, event.fileName);
        }
    });
}

TransferService::~TransferService()
{
    endOpenConnections();
    // Nothing waits on them any more; quiet parts and their sockets cannot call back while they
    // go.
    for (QObject *child : findChildren<QObject *>()) {
        child->blockSignals(true);
    }
}

void TransferService::endOpenConnections()
{
    // A coroutine still suspended here would either leak or resume into a destroyed engine
    // (sockets signal from their own destructors). Refusing open decisions and dropping every
    // connection wakes each one now, and it unwinds as after any failed transfer. A refused
    // handler writes its answer and waits again, hence the rounds.
    const auto openConnections = [this] {
        QList<QPointer<QTcpSocket>> open = _server->openConnections() + _sender->openConnections();
        open.removeAll(nullptr);
        return open;
    };
    while (true) {
        _decisions->endOpen();
        const QList<QPointer<QTcpSocket>> open = openConnections();
        if (open.isEmpty()) {
            return;
        }
        for (const QPointer<QTcpSocket> &connection : open) {
            if (connection) {
                connection->abort();
            }
        }
        if (openConnections() == open) {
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

std::function<TransferStore &()> TransferService::storeOnDemand()
{
    return [this]() -> TransferStore & { return store(); };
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

bool TransferService::startServer(const QString &saveDirectory)
{
    if (_server->isRunning()) {
        return true;
    }
    if (!_server->start(saveDirectory)) {
        return false;
    }
    _broadcast->start([this] { return _deviceName; });
    return true;
}

FileSend::Handle TransferService::send(const QString &filePath, const QString &targetAddress,
                                       int batchCount, const QString &batchId, int currentIndex,
                                       const QString &wireName)
{
    // Made here: should the engine go before the file ends, the send fails.
    FileSend::Handle send(new FileSend(*this));
    _sender->send(filePath, targetAddress, {batchId, batchCount, currentIndex}, wireName,
                  send.get());
    return send;
}

bool TransferService::sendFile(const QString &filePath, const QString &targetAddress,
                               int batchCount, const QString &batchId, int currentIndex,
                               const QString &wireName)
{
    send(filePath, targetAddress, batchCount, batchId, currentIndex, wireName);
    return true;
}

bool TransferService::cancelTransfer()
{
    _sender->cancelAll();
    return true;
}

QStringList TransferService::getIpAddresses() const
{
    return LocalAddresses::ranked();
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
