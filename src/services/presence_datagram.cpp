/*
 * Writes and reads the colon-separated presence datagram. A sender passes its device name through
 * announcedName() before buildDatagram(); parseDatagram() checks the payload, splits it and turns
 * the name back into display form.
 */
#include "presence_datagram.h"

#include "ipv4_text.h"
#include "wire_protocol.h"

#include <QStringList>

namespace Presence {

namespace {

const QString prefix = QStringLiteral("Lumenrift");

} // namespace

QString announcedName(const QString &deviceName)
{
    QString name = deviceName;
    return name.replace(QLatin1Char(':'), QLatin1Char('_'))
        .replace(QLatin1Char(' '), QLatin1Char('_'));
}

// Joins the fields as given: a colon still in the name would push the address out of the third
// field, where parseDatagram() looks for it.
QByteArray buildDatagram(const QString &announcedName, const QString &address)
{
    return QStringList{prefix, announcedName, address}.join(QLatin1Char(':')).toUtf8();
}

bool _isUsablePeerIp(const QString &address)
{
    return !address.isEmpty() && address != QLatin1String("0.0.0.0") &&
           address != QLatin1String("255.255.255.255") &&
           !address.startsWith(QLatin1String("127."));
}

std::optional<Announcement> parseDatagram(QByteArrayView payload, const QString &sourceAddress)
{
    // Tested first, so that an oversized payload is not even decoded.
    if (payload.size() > maxDatagramBytes) {
        return std::nullopt;
    }
    const std::optional<QString> text = WireProtocol::decodeUtf8(payload);
    if (!text || !text->startsWith(prefix + QLatin1Char(':'))) {
        return std::nullopt;
    }
    const QStringList fields = text->split(QLatin1Char(':'));
    // The count is tested before fields[2] is read; fields after the third are ignored.
    if (fields.size() < 3 || !Ipv4Text::reads(fields[2], Ipv4Text::Form::dotted)) {
        return std::nullopt;
    }
    QString displayName = fields[1];
    // The way back is not exact: "my_pc 1" is announced as "my_pc_1" and shown as "my pc 1".
    displayName.replace(QLatin1Char('_'), QLatin1Char(' '));
    return Announcement{displayName, _isUsablePeerIp(sourceAddress) ? sourceAddress : fields[2]};
}

QString deviceKey(const Announcement &announcement)
{
    return announcement.displayName + QLatin1Char('|') + announcement.address;
}

} // namespace Presence
