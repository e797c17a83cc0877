#include "target_resolver.h"

#include "cli_context.h"
#include "control_characters.h"
#include "transfer_service.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

NameSightings::NameSightings(const QStringList &values, QStringList ownAddresses)
    : _values(values)
    , _ownAddresses(std::move(ownAddresses))
{
    for (const QString &value : values) {
        if (!isIpv4Address(value) && !sightingOf(value)) {
            _names.append({value, {}, {}});
        }
    }
}

const NameSightings::Sighting *NameSightings::sightingOf(const QString &value) const
{
    const auto found = std::find_if(_names.begin(), _names.end(), [&](const Sighting &sighting) {
        return sighting.wanted.compare(value, Qt::CaseInsensitive) == 0;
    });
    return found == _names.end() ? nullptr : &*found;
}

void NameSightings::take(const TransferEvent &event)
{
    if (event.status != TransferStatus::deviceDiscovered || _ownAddresses.contains(event.message)) {
        return;
    }
    for (Sighting &sighting : _names) {
        if (sighting.wanted.compare(event.fileName, Qt::CaseInsensitive) == 0 &&
            !sighting.addresses.contains(event.message)) {
            if (sighting.addresses.isEmpty()) {
                sighting.heardAs = event.fileName;
            }
            sighting.addresses.append(event.message);
        }
    }
}

bool NameSightings::allHeard() const
{
    return std::all_of(_names.begin(), _names.end(),
                       [](const Sighting &sighting) { return !sighting.addresses.isEmpty(); });
}

TargetResolution NameSightings::resolution() const
{
    TargetResolution resolution;
    QStringList unheard;
    for (const QString &value : _values) {
        const Sighting *const sighting = sightingOf(value);
        if (!sighting) {
            resolution.targets.append({value, value});
        } else if (sighting->addresses.isEmpty()) {
            if (!unheard.contains(sighting->wanted)) {
                unheard.append(sighting->wanted);
            }
        } else {
            resolution.targets.append({sighting->addresses.first(), sighting->heardAs});
        }
    }
    if (!unheard.isEmpty()) {
        resolution.targets.clear();
        resolution.error = QStringLiteral("no device named '%1' was heard in %2 seconds; is it "
                                          "on this network with its receiver running?")
                               .arg(unheard.join(QStringLiteral("', '")))
                               .arg(nameListeningTime.count() / 1000);
    }
    return resolution;
}

QStringList NameSightings::alternatives() const
{
    QStringList lines;
    for (const Sighting &sighting : _names) {
        if (sighting.addresses.size() > 1) {
            lines.append(QStringLiteral("%1: sending to %2; also heard at %3")
                             .arg(sighting.heardAs, sighting.addresses.first(),
                                  sighting.addresses.mid(1).join(QStringLiteral(", "))));
        }
    }
    return lines;
}

TargetResolution resolveTargets(TransferService &service, const QStringList &values)
{
    if (std::all_of(values.begin(), values.end(), isIpv4Address)) {
        return resolveAddressTargets(values);
    }
    // Taken once, as the Send screen does: our own announcements are not other devices.
    NameSightings sightings(values, service.getIpAddresses());
    service.startDiscovery();
    if (!service.isDiscoveryRunning()) {
        return {{}, QStringLiteral("cannot listen for device names; give an IPv4 address")};
    }
    printErr(QStringLiteral("Listening up to %1 seconds for devices by name...")
                 .arg(nameListeningTime.count() / 1000));

    // Runs before the command's own event loop starts; nothing else is waiting meanwhile.
    QEventLoop listening;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &listening, &QEventLoop::quit);
    QTimer settled;
    settled.setSingleShot(true);
    QObject::connect(&settled, &QTimer::timeout, &listening, &QEventLoop::quit);
    const QMetaObject::Connection events = QObject::connect(
        &service, &TransferService::transferEvents, &listening, [&](const TransferEvent &event) {
            sightings.take(event);
            if (sightings.allHeard() && !settled.isActive()) {
                settled.start(alternativesTime);
            }
        });
    deadline.start(nameListeningTime);
    listening.exec();
    QObject::disconnect(events);
    service.stopDiscovery();

    // The names in them come from the network.
    for (const QString &line : sightings.alternatives()) {
        printErr(ControlCharacters::escaped(line));
    }
    return sightings.resolution();
}
