#include "send_targets.h"

#include <QHostAddress>

bool isIpv4Address(const QString &text)
{
    // Only the plain dotted form: "010.0.0.1" or "1.2.3" would mean other addresses to the
    // system's parser than to the person who typed them.
    const QHostAddress address(text);
    return address.protocol() == QAbstractSocket::IPv4Protocol && address.toString() == text;
}

TargetResolution resolveAddressTargets(const QStringList &values)
{
    TargetResolution resolution;
    for (const QString &value : values) {
        if (!isIpv4Address(value)) {
            resolution.targets.clear();
            resolution.error =
                QStringLiteral("'%1' is not an IPv4 address (such as 192.168.1.20); sending to a "
                               "device by name is not available yet")
                    .arg(value);
            return resolution;
        }
        resolution.targets.append({value, value});
    }
    return resolution;
}
