/*
 * Sends this device's name and addresses as UDP broadcasts, repeated by a timer that needs a
 * running event loop. start() opens a general socket and the timer. Each announce() asks again for
 * the addresses and the name, has syncSockets() match the bound sockets to those addresses, then
 * sends one datagram per address through the general socket and through the socket bound to that
 * address.
 */
#include "presence_broadcast.h"

#include "address_scoring.h"
#include "presence_datagram.h"

#include <QSet>
#include <QTimer>
#include <QUdpSocket>

namespace {

constexpr std::chrono::seconds broadcastInterval{1};

} // namespace

PresenceBroadcast::PresenceBroadcast(quint16 port, std::function<QStringList()> addresses,
                                     QObject *parent)
    : QObject(parent)
    , _port(port)
    , _addresses(std::move(addresses))
{
}

// Defined here because the header only declares QUdpSocket, and deleting the map's sockets needs
// the complete type.
PresenceBroadcast::~PresenceBroadcast() = default;

void PresenceBroadcast::start(std::function<QString()> deviceName)
{
    // The timer marks a broadcast that runs: a second call ends here, and its deviceName is not
    // taken up.
    if (_timer) {
        return;
    }
    if (!_socket) {
        // Qt switches SO_BROADCAST on for every UDP socket it creates.
        auto socket = std::make_unique<QUdpSocket>(this);
        // Port 0 lets the system pick a free local port; _port is only where the datagrams go.
        if (!socket->bind(QHostAddress::AnyIPv4, 0)) {
            qInfo().noquote() << QLatin1String("Failed to start desktop UDP broadcast: ") +
                                     socket->errorString();
            // Neither _socket nor _timer is set yet, so a later start() tries again.
            return;
        }
        // From here the QObject parent alone owns the socket; until now the unique_ptr deleted it
        // on a failed bind.
        _socket = socket.release();
    }
    // Must be set before announce(), which calls it.
    _name = std::move(deviceName);
    // The first announcement goes out now rather than with the first timer tick, a second later.
    announce();
    // Runs for the rest of the process: nothing ever stops announcing.
    _timer = new QTimer(this);
    connect(_timer, &QTimer::timeout, this, &PresenceBroadcast::announce);
    _timer->start(broadcastInterval);
}

void PresenceBroadcast::announce()
{
    const QStringList addresses = _addresses();
    // Comes before the loop, which looks up the bound sockets by address.
    syncSockets(addresses);
    const QString name = Presence::announcedName(_name());
    for (const QString &address : addresses) {
        const QByteArray datagram = Presence::buildDatagram(name, address);
        const std::optional<QString> subnet = AddressScoring::_calculateSubnetBroadcast(address);
        // Failed sends are skipped silently: a network without broadcast just yields no peers.
        const auto send = [&](QUdpSocket &socket) {
            socket.writeDatagram(datagram, QHostAddress(QHostAddress::Broadcast), _port);
            // A subnet broadcast equal to the general one was already sent by the line above, so
            // it is not sent twice.
            if (subnet && *subnet != QLatin1String("255.255.255.255")) {
                socket.writeDatagram(datagram, QHostAddress(*subnet), _port);
            }
        };
        if (_socket) {
            send(*_socket);
        }
        // An address whose bind failed has no entry here and is announced through the general
        // socket alone.
        if (const auto bound = _socketsByAddress.find(address); bound != _socketsByAddress.end()) {
            send(*bound->second);
        }
    }
}

void PresenceBroadcast::syncSockets(const QStringList &addresses)
{
    const QSet<QString> wanted(addresses.begin(), addresses.end());
    // Erasing an entry deletes its socket, so an address that goes away and returns gets a newly
    // bound one.
    std::erase_if(_socketsByAddress,
                  [&](const auto &entry) { return !wanted.contains(entry.first); });
    for (const QString &address : addresses) {
        if (_socketsByAddress.contains(address)) {
            continue;
        }
        // bind() completes before it returns, so an announcement never suspends and two can
        // never both be binding the same new address.
        auto socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(QHostAddress(address), 0)) {
            qInfo().noquote() << QStringLiteral(
                                     "Failed to bind desktop UDP broadcast socket for %1: %2")
                                     .arg(address, socket->errorString());
            // Nothing is stored for this address, so the next announcement tries to bind it again.
            continue;
        }
        _socketsByAddress.emplace(address, std::move(socket));
    }
}
