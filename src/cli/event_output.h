#pragma once

#include "transfer_event.h"

#include <QByteArray>
#include <QString>

// The ten fields under their own names; status and direction as member names.
QByteArray eventJsonLine(const TransferEvent &event);

// One readable line describing the event.
QString eventReadableLine(const TransferEvent &event);
