/*
 * Keeps the devices heard and the addresses chosen as two separate lists tied by the ip.
 * Announcements come in through heard() and lost(), which answer whether anything changed; the
 * user's choices come in through the toggles.
 */
#include "device_list.h"

#include <algorithm>

QString DeviceList::nameFor(const QString &ip) const
{
    const auto device = std::find_if(_devices.cbegin(), _devices.cend(),
                                     [&](const Device &each) { return each.ip == ip; });
    return device == _devices.cend() ? ip : device->name;
}

bool DeviceList::heard(const QString &ip, const QString &name, bool autoSelect)
{
    bool changed = false;
    const auto device = std::find_if(_devices.begin(), _devices.end(),
                                     [&](const Device &each) { return each.ip == ip; });
    if (device == _devices.end()) {
        _devices.append({ip, name});
        changed = true;
    } else if (device->name != name) {
        device->name = name;
        changed = true;
    }
    // Applies to a known device too: after the user clears the selection, the next announcement
    // with autoSelect fills it again.
    if (autoSelect && _selected.isEmpty()) {
        _selected.append(ip);
        changed = true;
    }
    return changed;
}

bool DeviceList::lost(const QString &ip, const QString &name)
{
    const auto removed =
        _devices.removeIf([&](const Device &each) { return each.name == name || each.ip == ip; });
    // removeAll() stands first because || stops at the first true: the other way round, a removed
    // device's address would stay selected.
    return _selected.removeAll(ip) > 0 || removed > 0;
}

void DeviceList::toggle(const QString &ip)
{
    if (_selected.removeAll(ip) == 0) {
        _selected.append(ip);
    }
}

void DeviceList::toggleAll()
{
    if (allSelected()) {
        _selected.clear();
        return;
    }
    _selected.clear();
    for (const Device &device : std::as_const(_devices)) {
        _selected.append(device.ip);
    }
}
