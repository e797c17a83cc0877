#pragma once

#include "language_service.h"

#include <QString>

// Turns the text of a transfer error into a sentence in language: the first matching row of a
// fixed list of substrings decides; an empty text is an unknown error; anything else comes back
// unchanged.
QString getCleanErrorMessage(AppLanguage language, const QString &errorText);
