#pragma once

#include "send_run.h"

#include <QList>
#include <QString>
#include <QStringList>

// A --to value taken as an address: only the plain dotted form (Ipv4Text's canonical one), since
// "010.0.0.1" or "1.2.3" would mean other addresses to the system's parser than to the person
// who typed them.
bool isIpv4Address(const QString &text);

// The --to values taken as addresses, in order; error names the first value that is not an
// IPv4 address. Device names need discovery, which a send run does not do yet.
struct TargetResolution {
    QList<SendTarget> targets;
    QString error;
    // A name that several devices answer to: the user has to choose, the tool does not guess.
    bool ambiguous = false;
};
TargetResolution resolveAddressTargets(const QStringList &values);
