/*
 * Decides which discovery events deserve a line by remembering the name and address pairs
 * currently present.
 */
#include "peer_listing.h"

bool PeerListing::isNews(const TransferEvent &event)
{
    if (_own.isOwn(event)) {
        return false;
    }
    const QString key = event.fileName + QLatin1Char('|') + event.message;
    switch (event.status) {
    case TransferStatus::deviceDiscovered:
        if (_present.contains(key)) {
            return false;
        }
        _present.insert(key);
        return true;
    case TransferStatus::deviceLost:
        // True only if the pair was present, so a loss never announced as found stays silent.
        return _present.remove(key);
    default:
        return false;
    }
}
