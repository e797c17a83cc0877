#pragma once

#include <QAbstractSocket>
#include <QString>

// The text of a failed connection, in the operating system's wording:
// "SocketException: Connection refused (OS Error: Connection refused, errno = 111),
// address = 10.0.0.2, port = 8888". Screens match these words to explain the failure, so the
// system's English wording is used whatever the locale. Pure: no I/O. An empty address leaves
// out the address and port.
QString socketErrorText(QAbstractSocket::SocketError error, const QString &qtText,
                        const QString &address = {}, quint16 port = 0);

// The same text for a failure the system reported by its error number (a send straight to the
// socket): "SocketException: Broken pipe (OS Error: Broken pipe, errno = 32)".
QString systemSocketErrorText(int errorNumber, const QString &address = {}, quint16 port = 0);
