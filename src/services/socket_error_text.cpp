/*
 * Builds one style of failure text from two sources: an error code of Qt's with its text, or a
 * bare system error number. socketErrorText() maps the code to a number and wording through
 * osErrorOf(), while systemSocketErrorText() looks the number up in englishWording(). Both end in
 * withPeer(), which adds the peer's address when there is one.
 */
#include "socket_error_text.h"

#include <cerrno>
#include <optional>

namespace {

// wording points at a string literal, so it stays valid when the struct is copied or returned.
struct OsError {
    int number;
    const char *wording;
};

// Qt reports several system errors under one code; its text tells them apart.
std::optional<OsError> osErrorOf(QAbstractSocket::SocketError error, const QString &qtText)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return OsError{ECONNREFUSED, "Connection refused"};
    // Qt gives this code for an orderly close by the peer too, so that also reads as a reset.
    case QAbstractSocket::RemoteHostClosedError:
        return OsError{ECONNRESET, "Connection reset by peer"};
    case QAbstractSocket::SocketTimeoutError:
        return OsError{ETIMEDOUT, "Connection timed out"};
    case QAbstractSocket::SocketAccessError:
        return OsError{EACCES, "Permission denied"};
    case QAbstractSocket::NetworkError:
        // The comparison is exact: text that differs in any character gives nullopt, and the
        // caller then shows Qt's text without a number.
        if (qtText == QLatin1String("Network unreachable")) {
            return OsError{ENETUNREACH, "Network is unreachable"};
        }
        if (qtText == QLatin1String("Host unreachable")) {
            return OsError{EHOSTUNREACH, "No route to host"};
        }
        if (qtText == QLatin1String("Connection timed out")) {
            return OsError{ETIMEDOUT, "Connection timed out"};
        }
        return std::nullopt;
    default:
        return std::nullopt;
    }
}

QString withPeer(QString text, const QString &address, quint16 port)
{
    if (!address.isEmpty()) {
        text += QStringLiteral(", address = %1, port = %2").arg(address).arg(port);
    }
    return text;
}

QString osText(const QString &wording, int number)
{
    // One arg() call fills both places of %1, so the wording appears twice and the number takes
    // %2.
    return QStringLiteral("SocketException: %1 (OS Error: %1, errno = %2)")
        .arg(wording)
        .arg(number);
}

// The wordings screens look for, fixed whatever the locale.
const char *englishWording(int errorNumber)
{
    // These wordings must match those in osErrorOf(), so that a failure reads the same whichever
    // way it was reported.
    switch (errorNumber) {
    case EPIPE:
        return "Broken pipe";
    case ECONNRESET:
        return "Connection reset by peer";
    case ECONNREFUSED:
        return "Connection refused";
    case ETIMEDOUT:
        return "Connection timed out";
    case ENETUNREACH:
        return "Network is unreachable";
    case EHOSTUNREACH:
        return "No route to host";
    case EACCES:
        return "Permission denied";
    default:
        return nullptr;
    }
}

} // namespace

QString systemSocketErrorText(int errorNumber, const QString &address, quint16 port)
{
    const char *wording = englishWording(errorNumber);
    // A number without a fixed wording falls back to the system's own description, which may
    // follow the locale; the number is printed either way.
    return withPeer(
        osText(wording ? QLatin1String(wording) : qt_error_string(errorNumber), errorNumber),
        address, port);
}

QString socketErrorText(QAbstractSocket::SocketError error, const QString &qtText,
                        const QString &address, quint16 port)
{
    if (const auto os = osErrorOf(error, qtText)) {
        return withPeer(osText(QLatin1String(os->wording), os->number), address, port);
    }
    // No system number is known here, so the errno part is left out rather than invented.
    return withPeer(QStringLiteral("SocketException: %1 (OS Error: %1)").arg(qtText), address,
                    port);
}
