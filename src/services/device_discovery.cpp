/*
 * Turns presence datagrams arriving on a UDP port into events about devices found and lost. While
 * running, the socket's readyRead feeds each parsed announcement to the device table, and a timer
 * asks the same table which peers have gone silent. Both paths report through one signal, so a
 * listener may run, and may even call stop(), in the middle of either. The socket pointer doubles
 * as the running flag.
 */
#include "device_discovery.h"

#include "presence_datagram.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

#include <memory>
#include <utility>

namespace {

// A silent peer is therefore reported lost up to about a second after it passes the table's expiry
// of 3500 ms.
constexpr std::chrono::seconds sweepInterval{1};

} // namespace

DeviceDiscovery::DeviceDiscovery(quint16 port, QObject *parent)
    : QObject(parent)
    , _port(port)
{
}

void DeviceDiscovery::start()
{
    if (_socket) {
        return;
    }
    auto socket = std::make_unique<QUdpSocket>(this);
    // Shared, so that several listeners on one machine all hear the broadcasts.
    if (!socket->bind(QHostAddress::AnyIPv4, _port,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qInfo().noquote() << QLatin1String("Failed to start desktop UDP discovery: ") +
                                 socket->errorString();
        return;
    }
    // Handed over only after a successful bind. On failure the unique_ptr destroys the socket and
    // _socket stays null, so a later start() can try again.
    _socket = socket.release();
    tell(TransferStatus::discoveryStarted);
    connect(_socket, &QUdpSocket::readyRead, this, &DeviceDiscovery::readDatagrams);
    _sweep = new QTimer(this);
    connect(_sweep, &QTimer::timeout, this, &DeviceDiscovery::sweepExpired);
    _sweep->start(sweepInterval);
}

void DeviceDiscovery::stop()
{
    // deleteLater rather than delete, as a listener may call this from within the socket's or the
    // timer's own signal. The devices are forgotten without a deviceLost event for each.
    if (_sweep) {
        _sweep->stop();
        _sweep->deleteLater();
        _sweep = nullptr;
    }
    if (_socket) {
        _socket->close();
        _socket->deleteLater();
        _socket = nullptr;
    }
    _devices.clear();
    _tableFull = false;
    tell(TransferStatus::discoveryStopped);
}

void DeviceDiscovery::tell(TransferStatus status, const DiscoveredDevice &device)
{
    Q_EMIT happened({.status = status,
                     .direction = TransferDirection::send,
                     .fileName = device.name,
                     .message = device.ip});
}

void DeviceDiscovery::readDatagrams()
{
    // _socket is tested on each turn because a listener told of a device below may have called
    // stop(), which sets it to null.
    while (_socket && _socket->hasPendingDatagrams()) {
        // Read one byte beyond the longest announcement, so that longer ones are seen and dropped
        // without being held.
        const QNetworkDatagram datagram = _socket->receiveDatagram(Presence::maxDatagramBytes + 1);
        const std::optional<Presence::Announcement> announcement =
            Presence::parseDatagram(datagram.data(), datagram.senderAddress().toString());
        if (!announcement) {
            continue;
        }
        const DeviceTable::Change change =
            _devices.record(*announcement, QDateTime::currentDateTime(), DeviceTable::Clock::now());
        for (const DiscoveredDevice &dropped : change.dropped) {
            tell(TransferStatus::deviceLost, dropped);
        }
        if (!change.listed) {
            // The flag is exchanged only when the list is full, thanks to the short circuit. A
            // name left waiting while there is still room is passed over without a message.
            if (_devices.size() >= DeviceTable::maxDevices && !std::exchange(_tableFull, true)) {
                qInfo().noquote() << QStringLiteral("Discovery: %1 devices known; newer ones are "
                                                    "ignored until some are lost")
                                         .arg(DeviceTable::maxDevices);
            }
            continue;
        }
        tell(TransferStatus::deviceDiscovered, *change.listed);
    }
}

void DeviceDiscovery::sweepExpired()
{
    for (const DiscoveredDevice &lost : _devices.takeExpired(DeviceTable::Clock::now())) {
        tell(TransferStatus::deviceLost, lost);
    }
    _tableFull = _devices.size() >= DeviceTable::maxDevices;
}
