/*
 * Turns a history entry into display text: a translation key is picked from the entry's result or
 * direction, and the translation gets its values through named placeholders. The request and batch
 * lines take the peer's name from peer(), which bounds it, while result() escapes error texts
 * itself. Nothing is kept between calls, so the language is passed in each time.
 */
#include "history_text.h"

#include "control_characters.h"
#include "error_handler.h"
#include "localization.h"
#include "shown_text.h"

namespace HistoryText {

namespace {

using Result = HistoryEntry::Result;

QString tr(AppLanguage language, const char *key, const TranslationParams &params = {})
{
    return AppTranslations::tr(language, QLatin1String(key), params);
}

} // namespace

QString time(const QDateTime &time)
{
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString peer(const HistoryEntry &entry)
{
    // Only the name is bounded here; the address that stands in for an empty name is returned as
    // stored.
    return entry.peerName.isEmpty() ? entry.peerAddress : ShownText::boundedName(entry.peerName);
}

QString requestLine(AppLanguage language, const HistoryEntry &entry)
{
    // Results without a case of their own, completed and failed among them, read as a missed
    // request, so a Result added later lands there silently.
    const char *key = [&] {
        switch (entry.result) {
        case Result::refused:
            return "history_request_refused";
        case Result::busy:
            return "history_request_busy";
        case Result::ended:
            return "history_request_ended";
        default:
            return "history_request_missed";
        }
    }();
    return tr(language, key,
              {{QStringLiteral("name"), peer(entry)},
               {QStringLiteral("address"), entry.peerAddress},
               {QStringLiteral("time"), time(entry.time)}});
}

QString batchLine(AppLanguage language, const HistoryEntry &entry)
{
    // A peer whose name is missing or is just its address is shown once, not as "ADDRESS ·
    // ADDRESS".
    const QString who = entry.peerName.isEmpty() || entry.peerName == entry.peerAddress
                            ? entry.peerAddress
                            : peer(entry) + QStringLiteral(" · ") + entry.peerAddress;
    // who is empty only when the entry has neither name nor address, and the line then names an
    // unknown peer.
    return tr(language,
              entry.direction == HistoryEntry::Direction::sent ? "history_sent_to"
                                                               : "history_received_from",
              {{QStringLiteral("name"), who.isEmpty() ? tr(language, "history_unknown_peer")
                                                      : who}});
}

QString result(AppLanguage language, const HistoryEntry &entry)
{
    // There is no default, so a compiler that checks enum switches can point out a Result without
    // a text.
    switch (entry.result) {
    case Result::completed:
        return tr(language, "history_result_completed");
    case Result::failed: {
        // The same error is worded by the side this machine was on, sending or receiving.
        const QString why = entry.direction == HistoryEntry::Direction::sent
                                ? getCleanErrorMessage(language, entry.error)
                                : getCleanReceiveErrorMessage(language, entry.error);
        // Escaped last, after the error is put into words, so that control characters left in the
        // message cannot reach the line.
        return tr(language, "history_result_failed",
                  {{QStringLiteral("message"), ControlCharacters::escaped(why)}});
    }
    case Result::cancelled:
        return tr(language, "history_result_cancelled");
    case Result::refused:
        return tr(language, "history_result_refused");
    case Result::timedOut:
        return tr(language, "history_result_timed_out");
    case Result::busy:
        return tr(language, "history_result_busy");
    case Result::ended:
        return tr(language, "history_result_ended");
    }
    // Reached only by a value outside the cases above, which gives an empty text.
    return {};
}

} // namespace HistoryText
