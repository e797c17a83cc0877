#include "device_table.h"

#include <algorithm>

bool DeviceTable::record(const Presence::Announcement &announcement, const QDateTime &wallClock,
                         Clock::time_point heardAt)
{
    QString key = Presence::deviceKey(announcement);
    if (!_entries.contains(key)) {
        const qsizetype namesOfAddress = _keysByAddress.value(announcement.address).size();
        if (namesOfAddress >= maxNamesPerAddress || (size() >= maxDevices && namesOfAddress > 0)) {
            displaceOldestOf(announcement.address);
        } else if (size() >= maxDevices) {
            return false;
        }
        _keysByAddress[announcement.address].append(key);
    }
    _entries.insert_or_assign(
        std::move(key),
        Entry{{announcement.address, wallClock, announcement.displayName}, heardAt});
    return true;
}

void DeviceTable::displaceOldestOf(const QString &address)
{
    const QStringList &keys = _keysByAddress[address];
    // Ties go to the first recorded, so the outcome never depends on hash order.
    const auto oldest =
        std::min_element(keys.cbegin(), keys.cend(), [&](const auto &a, const auto &b) {
            return _entries.at(a).heardAt < _entries.at(b).heardAt;
        });
    const QString key = *oldest;
    _entries.erase(key);
    forgetKey(address, key);
}

void DeviceTable::forgetKey(const QString &address, const QString &key)
{
    const auto keys = _keysByAddress.find(address);
    if (keys == _keysByAddress.end()) {
        return;
    }
    keys->removeOne(key);
    if (keys->isEmpty()) {
        _keysByAddress.erase(keys);
    }
}

QList<DiscoveredDevice> DeviceTable::takeExpired(Clock::time_point now)
{
    QList<DiscoveredDevice> expired;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // Whole milliseconds, so a peer exactly at the limit is kept.
        if (std::chrono::duration_cast<std::chrono::milliseconds>(now - it->second.heardAt) >
            expiry) {
            expired.append(it->second.device);
            forgetKey(it->second.device.ip, it->first);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    return expired;
}

void DeviceTable::clear()
{
    _entries.clear();
    _keysByAddress.clear();
}

QList<DiscoveredDevice> DeviceTable::devices() const
{
    QList<DiscoveredDevice> devices;
    for (const auto &[key, entry] : _entries) {
        devices.append(entry.device);
    }
    return devices;
}
