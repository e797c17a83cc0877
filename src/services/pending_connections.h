#pragma once

#include <QHash>
#include <QtGlobal>

#include <map>
#include <optional>

// Connections whose request is not decided yet, counted in total and per sending address. Each
// holds a descriptor while its sender may stay silent, so without a bound a flood of silent
// connections uses up the descriptors and the receiver can serve nobody. A full table makes
// room by dropping its oldest connection: a real sender speaks at once and is decided long
// before it would be the oldest. Pure: no I/O.
class PendingConnections {
public:
    static constexpr int defaultMaxTotal = 64;
    static constexpr int maxPerAddress = 8;

    // The total bound for a process allowed descriptorLimit descriptors (negative: unknown):
    // at most half of what remains after a reserve for files, transfers and the program itself.
    static int totalBoundFor(qint64 descriptorLimit);

    explicit PendingConnections(int maxTotal = defaultMaxTotal)
        : _maxTotal(maxTotal)
    {
    }

    struct Admission {
        bool admitted = false;
        // The connection dropped to make room, to be closed by the caller.
        std::optional<quint64> evicted;
    };
    // Counts connection id (ids grow with time) from address. Refused while the address has
    // maxPerAddress connections here.
    Admission admit(quint64 id, quint32 address);
    // Ends the count of a connection; nothing for one not (or no longer) counted.
    void release(quint64 id);

    int total() const { return static_cast<int>(_addresses.size()); }
    int maxTotal() const { return _maxTotal; }

private:
    int _maxTotal;
    std::map<quint64, quint32> _addresses; // oldest first
    QHash<quint32, int> _perAddress;
};
