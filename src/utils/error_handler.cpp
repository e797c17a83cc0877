/*
 * Maps free-form error text to translated sentences by searching it for known substrings. The
 * sending and the receiving side each have their own table, and both go through one matching
 * function. Within a table the first row found in the text wins, so a row's position is part of
 * its meaning.
 */
#include "error_handler.h"

#include "localization.h"

#include <array>
#include <utility>

namespace {

// Order matters: a refused connection also carries "os error", a timed-out one too, and a
// receiver that stopped taking data or confirming times out without being out of reach; a
// file's own failure names its path, which may hold any of the others.
constexpr std::array<std::pair<const char *, const char *>, 20> rows{{
    {"filesystemexception", "error_file_unreadable"},
    {"send cancelled", "transfer_canceled"},
    {"connection reset by peer", "error_connection_reset"},
    {"broken pipe", "error_connection_reset"},
    {"connection refused", "error_connection_refused"},
    {"network is unreachable", "error_network_unreachable"},
    {"host is down", "error_network_unreachable"},
    {"network_unreachable", "error_network_unreachable"},
    {"took no data", "error_receiver_took_no_data"},
    {"save confirmation timeout", "error_receiver_no_confirmation"},
    {"not have enough free space", "error_receiver_no_space"},
    {"timeout", "error_timeout_local_network"},
    {"timed out", "error_timeout_local_network"},
    {"os error", "error_os_network"},
    {"rejected by the target device", "error_rejected"},
    {"rejected", "error_rejected"},
    {"busy connected to another device", "error_busy"},
    {"busy", "error_busy"},
    {"error_unexpected_eof", "error_unexpected_eof"},
    {"unexpected eof", "error_unexpected_eof"},
}};

// Order matters: a stalled sender's text names the connection too.
constexpr std::array<std::pair<const char *, const char *>, 14> receiveRows{{
    {"no space left", "error_receive_disk_full"},
    {"not enough free space", "error_receive_disk_full"},
    {"timed out", "error_receive_sender_stalled"},
    {"timeout", "error_receive_sender_stalled"},
    {"connection reset by peer", "error_receive_connection_lost"},
    {"broken pipe", "error_receive_connection_lost"},
    {"remote host closed", "error_receive_connection_lost"},
    {"error_unexpected_eof", "error_receive_connection_lost"},
    {"unexpected eof", "error_receive_connection_lost"},
    {"invalid handshake command type", "error_receive_bad_request"},
    {"invalid header length", "error_receive_bad_request"},
    {"invalid filename length", "error_receive_bad_request"},
    {"invalid file size", "error_receive_bad_request"},
    {"invalid utf-8", "error_receive_bad_request"},
}};

// Walks the table from the top and stops at the first hit. With rows, "Connection timed out (os
// error 110)" meets "timed out" before "os error" and gives error_timeout_local_network.
QString matchingSentence(AppLanguage language, const QString &errorText, const auto &table)
{
    // Handled first because no row can match an empty text, which would otherwise come back as an
    // empty message.
    if (errorText.isEmpty()) {
        return AppTranslations::tr(language, QStringLiteral("error_unknown"));
    }
    // Only the error text is lowered, so every substring in the tables must be written in lower
    // case or it never matches.
    const QString lower = errorText.toLower();
    for (const auto &[substring, key] : table) {
        if (lower.contains(QLatin1String(substring))) {
            return AppTranslations::tr(language, QLatin1String(key));
        }
    }
    // The text as it came in, not the lowered copy, so its capitals survive.
    return errorText;
}

} // namespace

// The order of receiveRows differs from that of rows: a text with both "timeout" and "connection
// reset by peer" gives error_receive_sender_stalled here, but error_connection_reset through
// getCleanErrorMessage.
QString getCleanReceiveErrorMessage(AppLanguage language, const QString &errorText)
{
    return matchingSentence(language, errorText, receiveRows);
}

QString getCleanErrorMessage(AppLanguage language, const QString &errorText)
{
    return matchingSentence(language, errorText, rows);
}
