#pragma once

#include "language_service.h"

#include <QString>

// How text from the network appears where space is short (the request dialog, notifications,
// the command line's question). Pure.
namespace ShownText {

// Characters of a sender's name that a dialog or a notification shows; the rest is elided.
constexpr qsizetype maxNameLength = 64;

// The name escaped (ControlCharacters) and cut after max characters with an ellipsis, however
// long it came; never splits a surrogate pair.
QString boundedName(const QString &name, qsizetype max = maxNameLength);

// "10.0.0.5 · 3 files": who asks, by address, and how many files the request announces.
QString requestDetails(AppLanguage language, const QString &address, int fileCount);

} // namespace ShownText
