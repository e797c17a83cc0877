#pragma once

#include "transfer_event.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The words the Send and Receive pages share for what they draw: a file's mark and the phase of
// a run. QML reads them as Transfer.Sent, Transfer.Connecting and so on.
namespace Transfer {
Q_NAMESPACE
QML_ELEMENT

// A file's mark on the Send screen.
enum class FileMark { Pending, Sending, Sent, Failed };
Q_ENUM_NS(FileMark)

// Where a send run or a receive stands; Idle before anything and after "Receive More".
enum class RunPhase { Idle, Connecting, Transferring, Completed, Error };
Q_ENUM_NS(RunPhase)

// The phase an engine status puts a run in; statuses that are no phase of a run read as Idle.
RunPhase runPhaseOf(TransferStatus status);

} // namespace Transfer
