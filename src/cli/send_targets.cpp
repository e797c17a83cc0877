/*
 * Turns --to values that are plain IPv4 addresses into send targets, in one pass that stops at the
 * first value of another form.
 */
#include "send_targets.h"

#include "ipv4_text.h"

bool isIpv4Address(const QString &text)
{
    return Ipv4Text::formOf(text) == Ipv4Text::Form::canonical;
}

TargetResolution resolveAddressTargets(const QStringList &values)
{
    TargetResolution resolution;
    for (const QString &value : values) {
        if (!isIpv4Address(value)) {
            // Drops the targets already gathered, so an error comes with an empty list.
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
