#pragma once

#include "presence_datagram.h"
#include "transfer_event.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <map>

// The peers discovery has heard, one entry per name and address, at most maxDevices in all and
// maxNamesPerAddress per address. Pure: the caller supplies the times, so expiry follows a
// monotonic clock whatever happens to the wall clock.
class DeviceTable {
public:
    using Clock = std::chrono::steady_clock;
    // A peer is lost once it has been silent for more than this.
    static constexpr std::chrono::milliseconds expiry{3500};

    // More peers than any local network shows; forged announcements cannot grow it further.
    static constexpr qsizetype maxDevices = 256;
    // One address announcing name after name must not crowd the other peers out of the table.
    static constexpr qsizetype maxNamesPerAddress = 4;

    // Adds the peer or refreshes its entry; false, changing nothing, for a new address while the
    // table is full. A new name from an address that holds maxNamesPerAddress names, or from a
    // known address while the table is full, takes the place of that address's longest-silent
    // name, without a word: the address is still heard, under its newer name.
    bool record(const Presence::Announcement &announcement, const QDateTime &wallClock,
                Clock::time_point heardAt);
    // Removes the peers silent for more than the expiry, in key order, and answers them.
    QList<DiscoveredDevice> takeExpired(Clock::time_point now);
    void clear();

    qsizetype size() const { return static_cast<qsizetype>(_entries.size()); }
    QList<DiscoveredDevice> devices() const;

private:
    struct Entry {
        DiscoveredDevice device;
        Clock::time_point heardAt;
    };
    void displaceOldestOf(const QString &address);
    void forgetKey(const QString &address, const QString &key);

    std::map<QString, Entry> _entries;
    // address -> its keys in _entries
    QHash<QString, QStringList> _keysByAddress;
};
