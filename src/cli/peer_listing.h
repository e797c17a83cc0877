#pragma once

#include "own_addresses.h"
#include "transfer_event.h"

#include <QSet>
#include <QString>

// Turns the discovery stream (one event per presence datagram) into news worth a line: a name
// at an address heard for the first time, and its loss. This machine's own addresses are
// never news. Pure: fed events, answers whether to show them.
class PeerListing {
public:
    explicit PeerListing(OwnAddresses own)
        : _own(std::move(own))
    {
    }

    bool isNews(const TransferEvent &event);

private:
    OwnAddresses _own;
    QSet<QString> _present; // "name|address"
};
