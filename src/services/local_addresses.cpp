// This machine's own addresses: ranking them, and one broadcast socket bound to each.
#include "transfer_service.h"
#include "utils/address_scoring.h"

#include <QNetworkInterface>
#include <QSet>
#include <QUdpSocket>

QStringList TransferService::getIpAddresses() const
{
    // QNetworkInterface reports no listing errors: a failed listing looks like an empty one.
    QList<ListedAddress> listed;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            listed.append({interface.humanReadableName(), entry.ip()});
        }
    }
    const QList<AddressCandidate> ranked =
        AddressScoring::rank(AddressScoring::candidatesFrom(listed));
    if (!ranked.isEmpty()) {
        const AddressCandidate &best = ranked.first();
        qInfo().noquote() << QStringLiteral(
                                 "Selected best desktop IP: %1 on interface: %2 (score: %3)")
                                 .arg(best.ip, best.interfaceName)
                                 .arg(best.score);
    }
    QStringList addresses;
    for (const AddressCandidate &candidate : ranked) {
        addresses.append(candidate.ip);
    }
    return addresses;
}

void TransferService::_syncDesktopBroadcastSockets(const QStringList &addresses)
{
    const QSet<QString> wanted(addresses.begin(), addresses.end());
    std::erase_if(_broadcastSocketsByAddress,
                  [&](const auto &entry) { return !wanted.contains(entry.first); });
    for (const QString &address : addresses) {
        if (_broadcastSocketsByAddress.contains(address)) {
            continue;
        }
        // bind() completes before it returns, so a tick never suspends and two ticks can
        // never both be binding the same new address.
        auto socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(QHostAddress(address), 0)) {
            qInfo().noquote() << QStringLiteral(
                                     "Failed to bind desktop UDP broadcast socket for %1: %2")
                                     .arg(address, socket->errorString());
            continue;
        }
        _broadcastSocketsByAddress.emplace(address, std::move(socket));
    }
}
