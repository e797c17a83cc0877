#pragma once

#include "language_service.h"
#include "own_addresses.h"
#include "send_targets.h"
#include "transfer_event.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>

class TransferService;

// What discovery heard for the --to values that are device names: for each, the addresses
// announced under that name (letter case ignored, this machine's own skipped), in the order
// they were first heard. Pure: fed events, answers targets.
class NameSightings {
public:
    NameSightings(const QStringList &values, OwnAddresses own);

    void take(const TransferEvent &event);
    bool allHeard() const;

    // The targets in --to order: an address as given, a name at the one address heard for
    // it. The error, in language, names every device that was not heard, else every name
    // heard at several addresses, with those addresses.
    TargetResolution resolution(AppLanguage language = AppLanguage::enUS) const;

private:
    struct Sighting {
        QString wanted;
        QString heardAs; // the name as the device announces it
        QStringList addresses;
    };
    const Sighting *sightingOf(const QString &value) const;

    QStringList _values;
    OwnAddresses _own;
    QList<Sighting> _names;
};

// How long names may take to be heard; devices announce themselves once a second.
constexpr std::chrono::milliseconds nameListeningTime{3000};
// Once every name was heard, one more round lets other devices of the same name speak up, so
// that a name two devices answer to is caught rather than sent to whichever spoke first.
constexpr std::chrono::milliseconds alternativesTime{1100};

// Addresses need nothing; names are looked up by listening to discovery for a while.
TargetResolution resolveTargets(TransferService &service, const QStringList &values,
                                AppLanguage language);
