#pragma once

#include "transfer_event.h"

#include <QStringList>

class TransferService;

// This machine's own addresses, taken once when a listing starts: discovery reports every
// announcement it hears, this machine's own among them, and each listing of other devices (the
// Send screen's, the command line's) leaves those out through this one rule.
class OwnAddresses {
public:
    OwnAddresses() = default;
    explicit OwnAddresses(QStringList addresses)
        : _addresses(std::move(addresses))
    {
    }
    // The engine's addresses as they are now.
    static OwnAddresses of(const TransferService &engine);

    // Whether a discovery event (a device heard or lost) is this machine's own.
    bool isOwn(const TransferEvent &event) const;

private:
    QStringList _addresses;
};
