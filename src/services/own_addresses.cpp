/*
 * Matches discovery events against a snapshot of the engine's addresses, reading the message of a
 * discovered or lost event as the device's address.
 */
#include "own_addresses.h"

#include "transfer_service.h"

OwnAddresses OwnAddresses::of(const TransferService &engine)
{
    return OwnAddresses(engine.getIpAddresses());
}

bool OwnAddresses::isOwn(const TransferEvent &event) const
{
    return (event.status == TransferStatus::deviceDiscovered ||
            event.status == TransferStatus::deviceLost) &&
           _addresses.contains(event.message);
}
