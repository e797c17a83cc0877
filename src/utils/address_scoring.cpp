/*
 * Judges which of the machine's IPv4 addresses another device can most likely reach.
 * candidatesFrom drops unusable addresses and gives the others a score from their adapter name and
 * address; rank then puts the best first and removes repeats. The score is a heuristic sum that
 * only matters in comparison with others, and a negative one lowers an address without excluding
 * it.
 */
#include "address_scoring.h"

#include <QSet>

#include <algorithm>
#include <initializer_list>

namespace AddressScoring {

namespace {

// Virtual, tunnel and host-only adapters rarely lead to another device.
constexpr std::initializer_list<const char *> virtualNames = {
    "virtual",   "wsl",    "vbox",      "virtualbox", "vmware", "vmnet", "hyper-v",
    "vethernet", "pseudo", "host-only", "loopback",   "isatap", "teredo"};

bool containsAny(const QString &text, std::initializer_list<const char *> needles)
{
    return std::any_of(needles.begin(), needles.end(),
                       [&](const char *needle) { return text.contains(QLatin1String(needle)); });
}

bool startsWithAny(const QString &text, std::initializer_list<const char *> prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(),
                       [&](const char *prefix) { return text.startsWith(QLatin1String(prefix)); });
}

} // namespace

int score(const QString &interfaceName, const QString &ip)
{
    // The searches below are case-sensitive and their words lower case.
    const QString name = interfaceName.toLower();
    int total = 0;
    // Each test counts once however many words match, but the tests add up: "vEthernet (WSL)"
    // loses 50 here and gains 15 for "ethernet", ending at -35.
    if (containsAny(name, virtualNames)) {
        total -= 50;
    }
    // Windows names its hotspot and Wi-Fi Direct adapters "Local Area Connection* N".
    if (containsAny(name, {"local area connection*", "*"})) {
        total -= 30;
    }
    // Windows mobile hotspot and VirtualBox host-only networks.
    if (startsWithAny(ip, {"192.168.137.", "192.168.56."})) {
        total -= 20;
    }
    if (containsAny(name, {"wi-fi", "wifi", "wlan"})) {
        total += 20;
    }
    if (containsAny(name, {"ethernet", "eth"})) {
        total += 15;
    }
    // "lan" is also found in "wlan", so "WLAN" gets 20 + 10 = 30, while "Wi-Fi" gets 20.
    if (containsAny(name, {"lan", "local area connection"})) {
        total += 10;
    }
    return total;
}

QList<AddressCandidate> candidatesFrom(const QList<ListedAddress> &listed)
{
    QList<AddressCandidate> candidates;
    for (const ListedAddress &entry : listed) {
        if (entry.address.protocol() != QAbstractSocket::IPv4Protocol ||
            entry.address.isLoopback()) {
            continue;
        }
        const QString ip = entry.address.toString();
        // Link-local addresses, which a machine gives itself when no DHCP server answers.
        if (ip.startsWith(QLatin1String("169.254."))) {
            continue;
        }
        candidates.append({entry.interfaceName, ip, score(entry.interfaceName, ip)});
    }
    return candidates;
}

QList<AddressCandidate> rank(QList<AddressCandidate> candidates)
{
    // Stable, so equal scores keep the order in which the system's addresses were given.
    std::stable_sort(
        candidates.begin(), candidates.end(),
        [](const AddressCandidate &a, const AddressCandidate &b) { return a.score > b.score; });
    // Repeats are removed after sorting, so the best-scored one stays: an address listed with -50
    // and 15 is kept with 15.
    QSet<QString> answered;
    QList<AddressCandidate> ranked;
    for (AddressCandidate &candidate : candidates) {
        if (!answered.contains(candidate.ip)) {
            answered.insert(candidate.ip);
            // Moved only after its ip was copied into the set.
            ranked.append(std::move(candidate));
        }
    }
    return ranked;
}

std::optional<QString> _calculateSubnetBroadcast(const QString &address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    return QStringList{parts[0], parts[1], parts[2], QStringLiteral("255")}.join(QLatin1Char('.'));
}

} // namespace AddressScoring
