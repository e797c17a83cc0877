#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One receiver of a send run: where it is, and what to call it in messages.
struct SendTarget {
    QString address;
    QString name;

    bool operator==(const SendTarget &) const = default;
};

// Four dot-separated decimal groups of 0 to 255, written without leading zeros.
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
