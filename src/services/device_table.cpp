#include "device_table.h"

bool DeviceTable::record(const Presence::Announcement &announcement, const QDateTime &wallClock,
                         Clock::time_point heardAt)
{
    QString key = Presence::deviceKey(announcement);
    if (size() >= maxDevices && !_entries.contains(key)) {
        return false;
    }
    _entries.insert_or_assign(
        std::move(key),
        Entry{{announcement.address, wallClock, announcement.displayName}, heardAt});
    return true;
}

QList<DiscoveredDevice> DeviceTable::takeExpired(Clock::time_point now)
{
    QList<DiscoveredDevice> expired;
    for (auto it = _entries.begin(); it != _entries.end();) {
        // Whole milliseconds, so a peer exactly at the limit is kept.
        if (std::chrono::duration_cast<std::chrono::milliseconds>(now - it->second.heardAt) >
            expiry) {
            expired.append(it->second.device);
            it = _entries.erase(it);
        } else {
            ++it;
        }
    }
    return expired;
}

QList<DiscoveredDevice> DeviceTable::devices() const
{
    QList<DiscoveredDevice> devices;
    for (const auto &[key, entry] : _entries) {
        devices.append(entry.device);
    }
    return devices;
}
