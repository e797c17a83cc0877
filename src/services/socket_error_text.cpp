#include "socket_error_text.h"

#include <cerrno>
#include <optional>

namespace {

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
    case QAbstractSocket::RemoteHostClosedError:
        return OsError{ECONNRESET, "Connection reset by peer"};
    case QAbstractSocket::SocketTimeoutError:
        return OsError{ETIMEDOUT, "Connection timed out"};
    case QAbstractSocket::SocketAccessError:
        return OsError{EACCES, "Permission denied"};
    case QAbstractSocket::NetworkError:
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

} // namespace

QString socketErrorText(QAbstractSocket::SocketError error, const QString &qtText,
                        const QString &address, quint16 port)
{
    QString text;
    if (const auto os = osErrorOf(error, qtText)) {
        const QString wording = QLatin1String(os->wording);
        text = QStringLiteral("SocketException: %1 (OS Error: %1, errno = %2)")
                   .arg(wording)
                   .arg(os->number);
    } else {
        text = QStringLiteral("SocketException: %1 (OS Error: %1)").arg(qtText);
    }
    if (!address.isEmpty()) {
        text += QStringLiteral(", address = %1, port = %2").arg(address).arg(port);
    }
    return text;
}
