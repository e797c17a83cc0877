// The presence broadcast (announcing this device) and discovery (hearing the others).
#include "presence_datagram.h"
#include "transfer_service.h"
#include "utils/address_scoring.h"

#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>

namespace {

constexpr std::chrono::seconds broadcastInterval{1};
constexpr std::chrono::seconds sweepInterval{1};

} // namespace

void TransferService::_startDesktopUdpBroadcast()
{
    if (_broadcastTimer) {
        return;
    }
    if (!_broadcastSocket) {
        // Qt switches SO_BROADCAST on for every UDP socket it creates.
        auto socket = std::make_unique<QUdpSocket>(this);
        if (!socket->bind(QHostAddress::AnyIPv4, 0)) {
            qInfo().noquote() << QLatin1String("Failed to start desktop UDP broadcast: ") +
                                     socket->errorString();
            return;
        }
        _broadcastSocket = socket.release();
    }
    sendBroadcastTick();
    // Runs for the rest of the process: nothing ever stops announcing.
    _broadcastTimer = new QTimer(this);
    connect(_broadcastTimer, &QTimer::timeout, this, &TransferService::sendBroadcastTick);
    _broadcastTimer->start(broadcastInterval);
}

void TransferService::sendBroadcastTick()
{
    const QStringList addresses = getIpAddresses();
    _syncDesktopBroadcastSockets(addresses);
    // A name changed meanwhile is announced from this tick on.
    const QString name = Presence::announcedName(getDeviceName());
    const quint16 port = _config.discoveryPort;
    for (const QString &address : addresses) {
        const QByteArray datagram = Presence::buildDatagram(name, address);
        const std::optional<QString> subnet = AddressScoring::_calculateSubnetBroadcast(address);
        // Failed sends are skipped silently: a network without broadcast just yields no peers.
        const auto announce = [&](QUdpSocket &socket) {
            socket.writeDatagram(datagram, QHostAddress(QHostAddress::Broadcast), port);
            if (subnet && *subnet != QLatin1String("255.255.255.255")) {
                socket.writeDatagram(datagram, QHostAddress(*subnet), port);
            }
        };
        if (_broadcastSocket) {
            announce(*_broadcastSocket);
        }
        if (const auto bound = _broadcastSocketsByAddress.find(address);
            bound != _broadcastSocketsByAddress.end()) {
            announce(*bound->second);
        }
    }
}

bool TransferService::startDiscovery()
{
    _startDesktopUdpDiscovery();
    return true;
}

bool TransferService::stopDiscovery()
{
    _stopDesktopUdpDiscovery();
    return true;
}

void TransferService::_startDesktopUdpDiscovery()
{
    if (_discoverySocket) {
        return;
    }
    auto socket = std::make_unique<QUdpSocket>(this);
    // Shared, so that several listeners on one machine all hear the broadcasts.
    if (!socket->bind(QHostAddress::AnyIPv4, _config.discoveryPort,
                      QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint)) {
        qInfo().noquote() << QLatin1String("Failed to start desktop UDP discovery: ") +
                                 socket->errorString();
        return;
    }
    _discoverySocket = socket.release();
    emitEvent({.status = TransferStatus::discoveryStarted, .direction = TransferDirection::send});
    connect(_discoverySocket, &QUdpSocket::readyRead, this,
            &TransferService::readDiscoveryDatagrams);
    _discoveryTimer = new QTimer(this);
    connect(_discoveryTimer, &QTimer::timeout, this, &TransferService::sweepExpiredDevices);
    _discoveryTimer->start(sweepInterval);
}

void TransferService::_stopDesktopUdpDiscovery()
{
    if (_discoveryTimer) {
        _discoveryTimer->stop();
        _discoveryTimer->deleteLater();
        _discoveryTimer = nullptr;
    }
    if (_discoverySocket) {
        _discoverySocket->close();
        _discoverySocket->deleteLater();
        _discoverySocket = nullptr;
    }
    _discoveredDevices.clear();
    _deviceTableFull = false;
    emitEvent({.status = TransferStatus::discoveryStopped, .direction = TransferDirection::send});
}

void TransferService::readDiscoveryDatagrams()
{
    while (_discoverySocket && _discoverySocket->hasPendingDatagrams()) {
        // Read one byte beyond the longest announcement, so that longer ones are seen and dropped
        // without being held.
        const QNetworkDatagram datagram =
            _discoverySocket->receiveDatagram(Presence::maxDatagramBytes + 1);
        const std::optional<Presence::Announcement> announcement =
            Presence::parseDatagram(datagram.data(), datagram.senderAddress().toString());
        if (!announcement) {
            continue;
        }
        const DeviceTable::Change change = _discoveredDevices.record(
            *announcement, QDateTime::currentDateTime(), DeviceTable::Clock::now());
        for (const DiscoveredDevice &dropped : change.dropped) {
            emitEvent({.status = TransferStatus::deviceLost,
                       .direction = TransferDirection::send,
                       .fileName = dropped.name,
                       .message = dropped.ip});
        }
        if (!change.listed) {
            if (_discoveredDevices.size() >= DeviceTable::maxDevices &&
                !std::exchange(_deviceTableFull, true)) {
                qInfo().noquote() << QStringLiteral("Discovery: %1 devices known; newer ones are "
                                                    "ignored until some are lost")
                                         .arg(DeviceTable::maxDevices);
            }
            continue;
        }
        _peerNames.heard(change.listed->ip, change.listed->name);
        emitEvent({.status = TransferStatus::deviceDiscovered,
                   .direction = TransferDirection::send,
                   .fileName = change.listed->name,
                   .message = change.listed->ip});
    }
}

void TransferService::sweepExpiredDevices()
{
    for (const DiscoveredDevice &lost : _discoveredDevices.takeExpired(DeviceTable::Clock::now())) {
        emitEvent({.status = TransferStatus::deviceLost,
                   .direction = TransferDirection::send,
                   .fileName = lost.name,
                   .message = lost.ip});
    }
    _deviceTableFull = _discoveredDevices.size() >= DeviceTable::maxDevices;
}
