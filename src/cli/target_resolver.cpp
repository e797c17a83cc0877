/*
 * Resolves --to values to send targets, listening to discovery when at least one of them is not an
 * IPv4 address. resolveTargets starts discovery, feeds its events to a NameSightings and runs a
 * local event loop until one of two timers ends it. Only then are the gathered addresses turned
 * into targets, or into one error with an empty list.
 */
#include "target_resolver.h"

#include "cli_context.h"
#include "control_characters.h"
#include "localization.h"
#include "transfer_service.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

NameSightings::NameSightings(const QStringList &values, OwnAddresses own)
    : _values(values)
    , _own(std::move(own))
{
    for (const QString &value : values) {
        // Names that differ only in case share one entry: "Desk" and "desk" leave a single
        // sighting, wanted in the spelling given first.
        if (!isIpv4Address(value) && !sightingOf(value)) {
            _names.append({value, {}, {}});
        }
    }
}

// Null for an address, since the constructor enters names alone; resolution relies on that to tell
// the two apart.
const NameSightings::Sighting *NameSightings::sightingOf(const QString &value) const
{
    const auto found = std::find_if(_names.begin(), _names.end(), [&](const Sighting &sighting) {
        return sighting.wanted.compare(value, Qt::CaseInsensitive) == 0;
    });
    return found == _names.end() ? nullptr : &*found;
}

void NameSightings::take(const TransferEvent &event)
{
    if (event.status != TransferStatus::deviceDiscovered || _own.isOwn(event)) {
        return;
    }
    for (Sighting &sighting : _names) {
        // In a discovery event fileName carries the device name and message its address. Repeated
        // announcements of a known address add nothing.
        if (sighting.wanted.compare(event.fileName, Qt::CaseInsensitive) == 0 &&
            !sighting.addresses.contains(event.message)) {
            if (sighting.addresses.isEmpty()) {
                sighting.heardAs = event.fileName;
            }
            sighting.addresses.append(event.message);
        }
    }
}

// One address per name is enough here; whether a name has more is left to resolution.
bool NameSightings::allHeard() const
{
    return std::all_of(_names.begin(), _names.end(),
                       [](const Sighting &sighting) { return !sighting.addresses.isEmpty(); });
}

TargetResolution NameSightings::resolution(AppLanguage language) const
{
    TargetResolution resolution;
    QStringList unheard;
    QStringList ambiguous;
    // Walks the values as given, not the names, so a value given twice yields two targets.
    for (const QString &value : _values) {
        const Sighting *const sighting = sightingOf(value);
        if (!sighting) {
            resolution.targets.append({value, value});
        } else if (sighting->addresses.isEmpty()) {
            // Values that differ only in case find the same sighting, so the name is reported
            // once.
            if (!unheard.contains(sighting->wanted)) {
                unheard.append(sighting->wanted);
            }
        } else if (sighting->addresses.size() > 1) {
            // Addresses as devices announced them: shown, never obeyed by the terminal.
            QStringList addresses;
            for (const QString &address : sighting->addresses) {
                addresses.append(ControlCharacters::escaped(address));
            }
            const QString sentence = AppTranslations::tr(
                language, QStringLiteral("cli_name_ambiguous"),
                {{QStringLiteral("name"), ControlCharacters::escaped(sighting->wanted)},
                 {QStringLiteral("addresses"), addresses.join(QStringLiteral(", "))}});
            if (!ambiguous.contains(sentence)) {
                ambiguous.append(sentence);
            }
        } else {
            resolution.targets.append({sighting->addresses.first(), sighting->heardAs});
        }
    }
    // Unheard names come first: with one name unheard and another at two addresses, just the
    // unheard one is reported and ambiguous stays false.
    if (!unheard.isEmpty()) {
        QStringList sentences;
        for (const QString &name : std::as_const(unheard)) {
            sentences.append(AppTranslations::tr(
                language, QStringLiteral("cli_name_not_heard"),
                {{QStringLiteral("name"), name},
                 {QStringLiteral("seconds"), QString::number(nameListeningTime.count() / 1000)}}));
        }
        resolution.targets.clear();
        resolution.error = sentences.join(QLatin1Char('\n'));
    } else if (!ambiguous.isEmpty()) {
        resolution.targets.clear();
        resolution.error = ambiguous.join(QLatin1Char('\n'));
        resolution.ambiguous = true;
    }
    return resolution;
}

TargetResolution resolveTargets(TransferService &service, const QStringList &values,
                                AppLanguage language)
{
    // An empty list passes this test too and gives an empty result without listening.
    if (std::all_of(values.begin(), values.end(), isIpv4Address)) {
        return resolveAddressTargets(values);
    }
    NameSightings sightings(values, OwnAddresses::of(service));
    service.startDiscovery();
    if (!service.isDiscoveryRunning()) {
        // Why exactly is the engine's console line (--verbose).
        return {{},
                AppTranslations::tr(
                    language, QStringLiteral("cli_name_lookup_failed"),
                    {{QStringLiteral("port"), QString::number(service.config().discoveryPort)}})};
    }
    printErr(AppTranslations::tr(
        language, QStringLiteral("cli_listening_names"),
        {{QStringLiteral("seconds"), QString::number(nameListeningTime.count() / 1000)}}));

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
            // The timer starts once, with the event that completes the set. Restarting it on later
            // events would let announcements a second apart push its 1100 ms back again and again.
            // With the last name heard at 800 ms, listening ends at about 1900 ms; heard at 2500
            // ms, the 3000 ms deadline comes first.
            if (sightings.allHeard() && !settled.isActive()) {
                settled.start(alternativesTime);
            }
        });
    deadline.start(nameListeningTime);
    listening.exec();
    // Cut before discovery stops, so events emitted while it stops no longer reach the sightings.
    QObject::disconnect(events);
    service.stopDiscovery();
    return sightings.resolution(language);
}
