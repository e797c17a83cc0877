#pragma once

#include "presence_datagram.h"
#include "transfer_event.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <chrono>
#include <map>

// The peers discovery has heard, one entry per name and address, at most maxDevices. Pure: the
// caller supplies the times, so expiry follows a monotonic clock whatever happens to the wall
// clock.
class DeviceTable {
public:
    using Clock = std::chrono::steady_clock;
    // A peer is lost once it has been silent for more than this.
    static constexpr std::chrono::milliseconds expiry{3500};

    // More peers than any local network shows; forged announcements cannot grow it further.
    static constexpr qsizetype maxDevices = 256;

    // Adds the peer or replaces its earlier entry. False, changing nothing, for a new peer while
    // the table holds maxDevices.
    bool record(const Presence::Announcement &announcement, const QDateTime &wallClock,
                Clock::time_point heardAt);
    // Removes the peers silent for more than the expiry, in key order, and answers them.
    QList<DiscoveredDevice> takeExpired(Clock::time_point now);
    void clear() { _entries.clear(); }

    qsizetype size() const { return static_cast<qsizetype>(_entries.size()); }
    QList<DiscoveredDevice> devices() const;

private:
    struct Entry {
        DiscoveredDevice device;
        Clock::time_point heardAt;
    };
    std::map<QString, Entry> _entries;
};
