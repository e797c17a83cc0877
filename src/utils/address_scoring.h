#pragma once

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

// One usable local address with the adapter it belongs to, scored by how likely a peer on the
// same network can reach it.
struct AddressCandidate {
    QString interfaceName;
    QString ip;
    int score = 0;

    bool operator==(const AddressCandidate &) const = default;
};

// An address as the operating system lists it, before any filtering.
struct ListedAddress {
    QString interfaceName;
    QHostAddress address;
};

// Ranking of local addresses. Pure: the caller lists the interfaces.
namespace AddressScoring {

// Sum of the weights of every rule that matches; each rule counts at most once.
int score(const QString &interfaceName, const QString &ip);

// The IPv4 addresses that are neither loopback nor link-local, scored, in listing order.
QList<AddressCandidate> candidatesFrom(const QList<ListedAddress> &listed);

// Highest score first, ties in listing order; a later repeat of an address is dropped.
QList<AddressCandidate> rank(QList<AddressCandidate> candidates);

// The /24 broadcast address of a dotted address (netmasks are not consulted), or nothing when
// the text does not have four parts.
std::optional<QString> _calculateSubnetBroadcast(const QString &address);

} // namespace AddressScoring
