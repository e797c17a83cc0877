/*
 * Reduces an engine status to a run phase through one stateless switch.
 */
#include "transfer_vocabulary.h"

namespace Transfer {

RunPhase runPhaseOf(TransferStatus status)
{
    switch (status) {
    case TransferStatus::connecting:
        return RunPhase::Connecting;
    case TransferStatus::transferring:
        return RunPhase::Transferring;
    case TransferStatus::completed:
        return RunPhase::Completed;
    case TransferStatus::error:
        return RunPhase::Error;
    // A status added later lands here too, until it gets its own case.
    default:
        return RunPhase::Idle;
    }
}

} // namespace Transfer
