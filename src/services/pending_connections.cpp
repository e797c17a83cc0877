/*
 * Keeps undecided connections in two tables that admit() and release() must change together: the
 * address of each id, and a count for each address.
 */
#include "pending_connections.h"

#include <algorithm>

namespace {

constexpr qint64 reservedDescriptors = 32;

} // namespace

int PendingConnections::totalBoundFor(qint64 descriptorLimit)
{
    if (descriptorLimit < 0) {
        return defaultMaxTotal;
    }
    // A limit of 100 gives (100 - 32) / 2 = 34; 1024 gives 496, cut to 64; 20 gives -6, raised to
    // 1.
    return static_cast<int>(
        std::clamp<qint64>((descriptorLimit - reservedDescriptors) / 2, 1, defaultMaxTotal));
}

PendingConnections::Admission PendingConnections::admit(quint64 id, quint32 address)
{
    // Checked before any eviction, so an address at its own bound cannot push out another
    // connection.
    if (_perAddress.value(address) >= maxPerAddress) {
        return {};
    }
    Admission admission;
    admission.admitted = true;
    if (total() >= _maxTotal) {
        // Ids grow with time, so the map's smallest key is the oldest connection.
        admission.evicted = _addresses.begin()->first;
        release(*admission.evicted);
    }
    _addresses.emplace(id, address);
    ++_perAddress[address];
    return admission;
}

void PendingConnections::release(quint64 id)
{
    const auto entry = _addresses.find(id);
    if (entry == _addresses.end()) {
        return;
    }
    const auto count = _perAddress.find(entry->second);
    // An address leaves the hash with its last connection, so the hash does not grow with every
    // address ever seen.
    if (--count.value() == 0) {
        _perAddress.erase(count);
    }
    _addresses.erase(entry);
}
