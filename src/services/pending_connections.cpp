#include "pending_connections.h"

bool PendingConnections::admit(quint32 address)
{
    int &count = _perAddress[address];
    if (_total >= maxTotal || count >= maxPerAddress) {
        if (count == 0) {
            _perAddress.remove(address);
        }
        return false;
    }
    ++count;
    ++_total;
    return true;
}

void PendingConnections::release(quint32 address)
{
    const auto entry = _perAddress.find(address);
    if (entry == _perAddress.end()) {
        return;
    }
    --_total;
    if (--entry.value() == 0) {
        _perAddress.erase(entry);
    }
}
