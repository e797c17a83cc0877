// This machine's own addresses, ranked.
#include "local_addresses.h"

#include "utils/address_scoring.h"

#include <QNetworkInterface>

// Pairs each address with its interface's name, has AddressScoring turn the pairs into ranked
// candidates, and keeps only the address texts in that order.
QStringList LocalAddresses::ranked()
{
    // QNetworkInterface reports no listing errors: a failed listing looks like an empty one.
    QList<ListedAddress> listed;
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        for (const QNetworkAddressEntry &entry : interface.addressEntries()) {
            // Added unfiltered, loopback and IPv6 included, so leaving any out is up to the
            // AddressScoring calls below.
            listed.append({interface.humanReadableName(), entry.ip()});
        }
    }
    const QList<AddressCandidate> ranked =
        AddressScoring::rank(AddressScoring::candidatesFrom(listed));
    // first() needs a non-empty list; without candidates nothing is logged and the caller gets an
    // empty list.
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
