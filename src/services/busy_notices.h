#pragma once

#include <QSet>
#include <QtGlobal>

// Which requests answered busy the user hears of: each address once while the receiver stays
// held by one decision (a waiting request, or the transfers it let in), and only a few
// addresses in all, so that a flood of busy requests cannot flood the screen. Pure.
class BusyNotices {
public:
    static constexpr qsizetype maxPerHold = 8;

    // True when the busy answer to address is to be told.
    bool tell(quint32 address)
    {
        if (_told.contains(address) || _told.size() >= maxPerHold) {
            return false;
        }
        _told.insert(address);
        return true;
    }
    // A new decision holds the receiver: everyone may be told once again.
    void newHold() { _told.clear(); }

private:
    QSet<quint32> _told;
};
