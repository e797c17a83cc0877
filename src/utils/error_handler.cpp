#include "error_handler.h"

#include "localization.h"

#include <array>
#include <utility>

namespace {

// Order matters: a refused connection also carries "os error", a timed-out one too.
constexpr std::array<std::pair<const char *, const char *>, 15> rows{{
    {"connection reset by peer", "error_connection_reset"},
    {"broken pipe", "error_connection_reset"},
    {"connection refused", "error_connection_refused"},
    {"network is unreachable", "error_network_unreachable"},
    {"host is down", "error_network_unreachable"},
    {"network_unreachable", "error_network_unreachable"},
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

} // namespace

QString getCleanErrorMessage(AppLanguage language, const QString &errorText)
{
    if (errorText.isEmpty()) {
        return AppTranslations::tr(language, QStringLiteral("error_unknown"));
    }
    const QString lower = errorText.toLower();
    for (const auto &[substring, key] : rows) {
        if (lower.contains(QLatin1String(substring))) {
            return AppTranslations::tr(language, QLatin1String(key));
        }
    }
    return errorText;
}
