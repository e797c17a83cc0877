#pragma once

#include "language_service.h"
#include "transfer_event.h"

#include <QByteArray>
#include <QString>

// The ten fields under their own names; status and direction as member names.
QByteArray eventJsonLine(const TransferEvent &event);

// A device found or lost, for scripts: {"event": "found"|"lost", "name": ..., "address": ...}.
QByteArray deviceJsonLine(const TransferEvent &event);

// One readable line describing the event: sizes and speeds formatted, an error's text as the
// sentence the screens would show in language.
QString eventReadableLine(const TransferEvent &event, AppLanguage language = AppLanguage::enUS);
