#pragma once

#include "transfer_event.h"

#include <QSet>
#include <QString>
#include <QStringList>

// Turns the discovery stream (one event per presence datagram) into news worth a line: a name
// at an address heard for the first time, and its loss. This machine's own addresses are
// never news. Pure: fed events, answers whether to show them.
class PeerListing {
public:
    explicit PeerListing(QStringList ownAddresses)
        : _ownAddresses(std::move(ownAddresses))
    {
    }

    bool isNews(const TransferEvent &event);

private:
    QStringList _ownAddresses;
    QSet<QString> _present; // "name|address"
};
