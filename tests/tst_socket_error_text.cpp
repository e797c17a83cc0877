#include "socket_error_text.h"

#include <QTest>

#include <cerrno>

class TestSocketErrorText : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void systemWording_data()
    {
        QTest::addColumn<int>("error");
        QTest::addColumn<QString>("qtText");
        QTest::addColumn<QString>("expected");
        const auto os = [](const char *wording, int number) {
            return QStringLiteral("SocketException: %1 (OS Error: %1, errno = %2)")
                .arg(QLatin1String(wording))
                .arg(number);
        };
        QTest::newRow("refused") << int(QAbstractSocket::ConnectionRefusedError)
                                 << "Connection refused" << os("Connection refused", ECONNREFUSED);
        QTest::newRow("peer closed") << int(QAbstractSocket::RemoteHostClosedError)
                                     << "The remote host closed the connection"
                                     << os("Connection reset by peer", ECONNRESET);
        QTest::newRow("network unreachable")
            << int(QAbstractSocket::NetworkError) << "Network unreachable"
            << os("Network is unreachable", ENETUNREACH);
        QTest::newRow("host unreachable")
            << int(QAbstractSocket::NetworkError) << "Host unreachable"
            << os("No route to host", EHOSTUNREACH);
        QTest::newRow("connect timed out")
            << int(QAbstractSocket::NetworkError) << "Connection timed out"
            << os("Connection timed out", ETIMEDOUT);
        QTest::newRow("socket time-out")
            << int(QAbstractSocket::SocketTimeoutError) << "Socket operation timed out"
            << os("Connection timed out", ETIMEDOUT);
        QTest::newRow("access") << int(QAbstractSocket::SocketAccessError) << "Permission denied"
                                << os("Permission denied", EACCES);
        QTest::newRow("other network error")
            << int(QAbstractSocket::NetworkError) << "Address already in use"
            << "SocketException: Address already in use (OS Error: Address already in use)";
        QTest::newRow("host not found")
            << int(QAbstractSocket::HostNotFoundError) << "Host not found"
            << "SocketException: Host not found (OS Error: Host not found)";
    }
    void systemWording()
    {
        QFETCH(int, error);
        QFETCH(QString, qtText);
        QFETCH(QString, expected);
        QCOMPARE(socketErrorText(static_cast<QAbstractSocket::SocketError>(error), qtText),
                 expected);
        QCOMPARE(socketErrorText(static_cast<QAbstractSocket::SocketError>(error), qtText,
                                 QStringLiteral("10.0.0.2"), 8888),
                 expected + QStringLiteral(", address = 10.0.0.2, port = 8888"));
    }

    // Failures of sends straight to the socket name the error that happened.
    void errorNumbers_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("expected");
        QTest::newRow("broken pipe")
            << EPIPE << "SocketException: Broken pipe (OS Error: Broken pipe, errno = 32)";
        QTest::newRow("reset") << ECONNRESET
                               << "SocketException: Connection reset by peer (OS Error: "
                                  "Connection reset by peer, errno = 104)";
        QTest::newRow("unreachable") << ENETUNREACH
                                     << "SocketException: Network is unreachable (OS Error: "
                                        "Network is unreachable, errno = 101)";
    }
    void errorNumbers()
    {
        QFETCH(int, number);
        QFETCH(QString, expected);
        QCOMPARE(systemSocketErrorText(number), expected);
        QCOMPARE(systemSocketErrorText(number, QStringLiteral("10.0.0.2"), 8888),
                 expected + QStringLiteral(", address = 10.0.0.2, port = 8888"));
    }
};

QTEST_GUILESS_MAIN(TestSocketErrorText)
#include "tst_socket_error_text.moc"
