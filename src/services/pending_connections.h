#pragma once

#include <QHash>
#include <QtGlobal>

// Connections whose request is not decided yet, counted in total and per sending address. Each
// holds a descriptor while its sender may stay silent, so without a bound a flood of silent
// connections uses up the descriptors and the receiver can serve nobody. Pure: no I/O.
class PendingConnections {
public:
    static constexpr int maxTotal = 64;
    static constexpr int maxPerAddress = 8;

    // Counts a new connection from address; false (counting nothing) when a bound is reached.
    bool admit(quint32 address);
    // Ends the count of one admitted connection from address.
    void release(quint32 address);

    int total() const { return _total; }

private:
    QHash<quint32, int> _perAddress;
    int _total = 0;
};
