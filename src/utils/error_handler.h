#pragma once

#include "language_service.h"

#include <QString>

// Turns the text of a transfer error into a sentence in language: the first matching row of a
// fixed list of substrings decides; an empty text is an unknown error; anything else comes back
// unchanged.
QString getCleanErrorMessage(AppLanguage language, const QString &errorText);

// The same for a failure seen by the receiving side, in words for the one who receives: a sender
// that stalled, hung up or sent an unreadable request, a full disk. Advice meant for senders
// (reaching a receiver, its port) never appears; anything else comes back unchanged.
QString getCleanReceiveErrorMessage(AppLanguage language, const QString &errorText);
