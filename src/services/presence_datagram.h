#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// The UDP presence datagram, "Lumenrift:" + name + ":" + address. Pure functions: no I/O.
namespace Presence {

// Longer than any announcement can be: a name of a few dozen characters and an address.
constexpr qsizetype maxDatagramBytes = 512;

// The device name as announced: ":" and " " would break the fields or the display apart.
QString announcedName(const QString &deviceName);

QByteArray buildDatagram(const QString &announcedName, const QString &address);

// A peer as heard: the name as shown, and the address to reach it at.
struct Announcement {
    QString displayName;
    QString address;

    bool operator==(const Announcement &) const = default;
};

// False for texts that cannot name a peer: empty, "0.0.0.0", "255.255.255.255", "127.*".
bool _isUsablePeerIp(const QString &address);

// Nothing for foreign datagrams (longer than maxDatagramBytes, not UTF-8, another prefix, fewer
// than three fields, an announced address that is not dotted IPv4 text). The source address
// wins over the announced one whenever it can name the peer.
std::optional<Announcement> parseDatagram(QByteArrayView payload, const QString &sourceAddress);

// "name|address": one entry per name and address.
QString deviceKey(const Announcement &announcement);

} // namespace Presence
