#pragma once

#include <QString>

// The name this device announces, sends in its requests and shows on its Receive screen. Pure.
namespace DeviceName {

constexpr qsizetype maxCharacters = 63;

// Why text cannot name the device, as a translation key ("device_name_empty",
// "device_name_too_long", "device_name_separator", "device_name_control"); empty when it can,
// once trimmed. "|" and ":" separate the fields of what peers hear; control and bidirectional
// marks would make it read as something else there.
QString problemOf(const QString &text);

// The name as stored and used: the text trimmed.
QString cleaned(const QString &text);

} // namespace DeviceName
