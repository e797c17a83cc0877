/*
 * Keeps a bounded table of announced peers and decides which of them are listed. An announcement
 * refreshes its entry or creates one, and an unlisted entry then goes through the admission rules,
 * which may push another out. The pickers choose who has to go and answer end() when nobody
 * qualifies. The entries, the keys by address and the three listing counts describe the same
 * state, so entries leave one by one through remove(), and listing changes through setListed().
 */
#include "device_table.h"

#include <QHostAddress>

namespace {

quint32 subnetOf(const QString &address)
{
    return QHostAddress(address).toIPv4Address() >> 8;
}

} // namespace

DeviceTable::Change DeviceTable::record(const Presence::Announcement &announcement,
                                        const QDateTime &wallClock, Clock::time_point heardAt)
{
    Change change;
    QString key = Presence::deviceKey(announcement);
    auto entry = _entries.find(key);
    if (entry != _entries.end()) {
        Entry &known = entry->second;
        // Measured from the first announcement, which is never moved. Copies at 0 and 200 ms prove
        // nothing, while another at 1000 ms makes the name steady.
        if (!known.steady && heardAt - known.firstHeardAt >= beatGap) {
            known.steady = true;
            // setListed() counts an entry as unproven by its steady flag at that moment. Without
            // this step, removing the entry later would not lower the count, and the few unproven
            // places would slowly run out.
            if (known.listed) {
                --_unprovenListed;
            }
        }
        known.heardAt = heardAt;
        known.device.lastSeen = wallClock;
        if (known.listed) {
            change.listed = known.device;
        } else {
            // A waiting name gets a new try with each announcement, so it can be listed as soon as
            // it is steady or room appears.
            tryToList(entry, change);
        }
        return change;
    }
    // A newer name of an address that holds its share takes the place of one of its names.
    if (_keysByAddress.value(announcement.address).size() >= maxNamesPerAddress) {
        remove(weakestOf(announcement.address), &change.dropped);
    }
    if (static_cast<qsizetype>(_entries.size()) - _listed >= maxCandidates) {
        remove(longestSilentCandidate(), &change.dropped);
    }
    // The key is indexed before the emplace below moves it away.
    _keysByAddress[announcement.address].append(key);
    entry = _entries
                .emplace(std::move(key),
                         Entry{.device = {announcement.address, wallClock,
                                          announcement.displayName},
                               .heardAt = heardAt,
                               .firstHeardAt = heardAt,
                               .subnet = subnetOf(announcement.address)})
                .first;
    tryToList(entry, change);
    return change;
}

void DeviceTable::tryToList(Entries::iterator entry, Change &change)
{
    Entry &candidate = entry->second;
    // An unproven name needs a free unproven place as well as a free place in the list: with 16
    // unproven names listed, the 17th waits even if the list is nearly empty.
    if (!candidate.steady && _unprovenListed >= maxUnproven) {
        return;
    }
    if (_listed >= maxDevices) {
        if (!candidate.steady) {
            return;
        }
        auto room = unprovenToGiveUp();
        // A full list of steady names: one subnet holding more than its share gives way to a
        // subnet under its share, so that no range of forged addresses can hold it all.
        if (room == _entries.end() &&
            _listedPerSubnet.value(candidate.subnet) < maxPerSubnet) {
            room = longestSilentOfTheLargestSubnet();
        }
        if (room == _entries.end()) {
            return;
        }
        // The candidate stays valid: erasing from a std::map leaves references to other elements
        // intact, and both pickers consider listed entries only, which the candidate is not yet.
        remove(room, &change.dropped);
    }
    setListed(candidate, true);
    change.listed = candidate.device;
}

void DeviceTable::setListed(Entry &entry, bool listed)
{
    // Makes repeated calls harmless, so that remove() can unlist an entry that was never listed
    // without disturbing the counts.
    if (entry.listed == listed) {
        return;
    }
    entry.listed = listed;
    const qsizetype step = listed ? 1 : -1;
    _listed += step;
    if (!entry.steady) {
        _unprovenListed += step;
    }
    qsizetype &inSubnet = _listedPerSubnet[entry.subnet];
    inSubnet += step;
    if (inSubnet == 0) {
        _listedPerSubnet.remove(entry.subnet);
    }
}

// The order matters: the listed flag is read before setListed() clears it, and the entry is erased
// last because its key and address are needed to clean up the index. Passing end() does nothing.
void DeviceTable::remove(Entries::iterator entry, QList<DiscoveredDevice> *dropped)
{
    if (entry == _entries.end()) {
        return;
    }
    if (entry->second.listed && dropped) {
        dropped->append(entry->second.device);
    }
    setListed(entry->second, false);
    const auto keys = _keysByAddress.find(entry->second.device.ip);
    if (keys != _keysByAddress.end()) {
        keys->removeOne(entry->first);
        if (keys->isEmpty()) {
            _keysByAddress.erase(keys);
        }
    }
    _entries.erase(entry);
}

DeviceTable::Entries::iterator DeviceTable::weakestOf(const QString &address)
{
    auto weakest = _entries.end();
    for (const QString &key : _keysByAddress.value(address)) {
        // Not checked against end(): keys enter and leave the index together with their entries.
        const auto entry = _entries.find(key);
        if (weakest == _entries.end()) {
            weakest = entry;
            continue;
        }
        const Entry &a = entry->second;
        const Entry &b = weakest->second;
        if (a.steady != b.steady ? !a.steady : a.heardAt < b.heardAt) {
            weakest = entry;
        }
    }
    return weakest;
}

// Walks the whole table, but record() needs it only when the waiting names have reached their
// limit.
DeviceTable::Entries::iterator DeviceTable::longestSilentCandidate()
{
    auto oldest = _entries.end();
    for (auto entry = _entries.begin(); entry != _entries.end(); ++entry) {
        if (!entry->second.listed &&
            (oldest == _entries.end() || entry->second.heardAt < oldest->second.heardAt)) {
            oldest = entry;
        }
    }
    return oldest;
}

DeviceTable::Entries::iterator DeviceTable::unprovenToGiveUp()
{
    auto oldest = _entries.end();
    for (auto entry = _entries.begin(); entry != _entries.end(); ++entry) {
        if (entry->second.listed && !entry->second.steady &&
            (oldest == _entries.end() || entry->second.heardAt < oldest->second.heardAt)) {
            oldest = entry;
        }
    }
    return oldest;
}

DeviceTable::Entries::iterator DeviceTable::longestSilentOfTheLargestSubnet()
{
    quint32 largest = 0;
    qsizetype most = 0;
    for (auto it = _listedPerSubnet.cbegin(); it != _listedPerSubnet.cend(); ++it) {
        if (it.value() > most || (it.value() == most && it.key() < largest)) {
            largest = it.key();
            most = it.value();
        }
    }
    auto oldest = _entries.end();
    // At most one subnet can pass this test, as two with 129 names each would need 258 of the 256
    // places. With two subnets at 128 each, neither gives way and the newcomer waits.
    if (most <= maxPerSubnet) {
        return oldest;
    }
    for (auto entry = _entries.begin(); entry != _entries.end(); ++entry) {
        if (entry->second.listed && entry->second.subnet == largest &&
            (oldest == _entries.end() || entry->second.heardAt < oldest->second.heardAt)) {
            oldest = entry;
        }
    }
    return oldest;
}

QList<DiscoveredDevice> DeviceTable::takeExpired(Clock::time_point now)
{
    QList<DiscoveredDevice> expired;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // Taken before the removal, which invalidates it.
        const auto next = std::next(it);
        // Whole milliseconds, so a peer exactly at the limit is kept.
        if (std::chrono::duration_cast<std::chrono::milliseconds>(now - it->second.heardAt) >
            expiry) {
            // Waiting names expire as well, but remove() adds only listed ones to the result.
            remove(it, &expired);
        }
        it = next;
    }
    return expired;
}

void DeviceTable::clear()
{
    _entries.clear();
    _keysByAddress.clear();
    _listedPerSubnet.clear();
    _listed = 0;
    _unprovenListed = 0;
}

QList<DiscoveredDevice> DeviceTable::devices() const
{
    QList<DiscoveredDevice> devices;
    for (const auto &[key, entry] : _entries) {
        if (entry.listed) {
            devices.append(entry.device);
        }
    }
    return devices;
}
