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
#include <optional>

// The peers discovery has heard, one entry per name and address. Built so that forged
// announcements cannot hide a real device: a real announcer speaks at a steady rhythm (once a
// second), a flood of forged names mostly says each name once.
// - Listed (reported found) are at most maxDevices, and maxNamesPerAddress per address. A name
//   heard once is listed at once only while few listed names are unproven (maxUnproven); past
//   that it waits, unlisted, until it is heard again at least beatGap later, which makes it
//   steady.
// - In a full list a steady name takes the place of an unproven one or, where there is none and
//   its /24 holds less than maxPerSubnet, of the longest silent name of a /24 that holds more.
//   Nothing else takes a steady name's place, except a newer name of its own address when that
//   address holds only steady names.
// - Names waiting for their second announcement are kept (at most maxCandidates, the longest
//   silent going first) but not listed.
// Pure: the caller supplies the times, so expiry follows a monotonic clock whatever happens to
// the wall clock.
class DeviceTable {
public:
    using Clock = std::chrono::steady_clock;
    // A peer is lost once it has been silent for more than this.
    static constexpr std::chrono::milliseconds expiry{3500};

    static constexpr qsizetype maxDevices = 256;
    static constexpr qsizetype maxNamesPerAddress = 4;
    static constexpr qsizetype maxPerSubnet = maxDevices / 2;
    static constexpr qsizetype maxUnproven = 16;
    static constexpr qsizetype maxCandidates = 4096;
    // Copies of one announcement arrive together (each address is announced up to four times a
    // tick); a second announcement comes a second later.
    static constexpr std::chrono::milliseconds beatGap{500};

    struct Change {
        // The peer as listed, when the announcement listed it or refreshed its listing.
        std::optional<DiscoveredDevice> listed;
        // Listed peers it pushed out of the list.
        QList<DiscoveredDevice> dropped;
    };
    Change record(const Presence::Announcement &announcement, const QDateTime &wallClock,
                  Clock::time_point heardAt);
    // Removes the peers silent for more than the expiry, in key order, and answers the listed
    // ones among them.
    QList<DiscoveredDevice> takeExpired(Clock::time_point now);
    void clear();

    // The listed peers.
    qsizetype size() const { return _listed; }
    QList<DiscoveredDevice> devices() const;

private:
    struct Entry {
        DiscoveredDevice device;
        Clock::time_point heardAt;
        Clock::time_point firstHeardAt;
        quint32 subnet = 0;
        bool steady = false;
        bool listed = false;
    };
    using Entries = std::map<QString, Entry>;

    // Lists the entry if the rules let it in, pushing out an unproven one where a steady one
    // needs the room.
    void tryToList(Entries::iterator entry, Change &change);
    void setListed(Entry &entry, bool listed);
    // Forgets the entry; a listed one is added to dropped.
    void remove(Entries::iterator entry, QList<DiscoveredDevice> *dropped);
    // The address's name to give up for a newer one: unproven before steady, then the longest
    // silent, ties to the first recorded.
    Entries::iterator weakestOf(const QString &address);
    Entries::iterator longestSilentCandidate();
    Entries::iterator unprovenToGiveUp();
    Entries::iterator longestSilentOfTheLargestSubnet();

    Entries _entries;
    // address -> its keys in _entries, in the order recorded
    QHash<QString, QStringList> _keysByAddress;
    QHash<quint32, qsizetype> _listedPerSubnet;
    qsizetype _listed = 0;
    qsizetype _unprovenListed = 0;
};
