#pragma once

#include "test_support.h"
#include "transfer_service.h"

#include <QDir>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

// A real engine receiving on one loopback address of the shared transfer port. Without
// always-accept, answers decides each request in turn (true when it runs out), answerDelayMs
// after it came.
class Receiver {
public:
    Receiver(const QString &address, quint16 port, bool alwaysAccept)
    {
        TransferServiceConfig config;
        config.transferPort = port;
        config.discoveryPort = freeUdpPort();
        config.listenAddress = address;
        engine = std::make_unique<TransferService>(config);
        engine->setAlwaysAccept(alwaysAccept);
        log = std::make_unique<EventLog>(*engine);
        QObject::connect(engine.get(), &TransferService::transferEvents, engine.get(),
                         [this](const TransferEvent &event) {
                             if (event.message == QLatin1String("CONNECT_REQUEST")) {
                                 const bool accept = answers.value(requests++, true);
                                 QTimer::singleShot(answerDelayMs, engine.get(), [this, accept] {
                                     engine->respondToHandshake(accept);
                                 });
                             }
                         });
        listening = QDir().mkpath(folder()) && engine->startServer(folder());
    }

    // Where it stores what it receives.
    QString folder() const { return _home.filePath(QStringLiteral("received")); }
    QList<TransferEvent> stored() const { return log->ofStatus(TransferStatus::completed); }
    QStringList storedNames() const
    {
        QStringList names;
        for (const TransferEvent &event : stored()) {
            names.append(event.fileName);
        }
        return names;
    }

    std::unique_ptr<TransferService> engine;
    std::unique_ptr<EventLog> log;
    QList<bool> answers;
    int answerDelayMs = 0;
    int requests = 0;
    bool listening = false;

private:
    QTemporaryDir _home;
};

// A receiver that says yes to every request and then takes the data slowly (about 5 MB/s),
// so that a run stays in flight long enough to be seen.
class SlowReceiver {
public:
    SlowReceiver(const QString &address, quint16 port)
    {
        listening = _server.listen(QHostAddress(address), port);
        QObject::connect(&_server, &QTcpServer::newConnection, &_server, [this] {
            while (QTcpSocket *connection = _server.nextPendingConnection()) {
                // Qt stops reading from the system once this much waits unread.
                connection->setReadBufferSize(256 * 1024);
                QObject::connect(connection, &QTcpSocket::readyRead, connection, [connection] {
                    if (!connection->property("answered").toBool()) {
                        connection->setProperty("answered", true);
                        connection->write(QByteArray(1, 1));
                    }
                });
                auto *drain = new QTimer(connection);
                QObject::connect(drain, &QTimer::timeout, connection,
                                 [connection] { connection->read(256 * 1024); });
                drain->start(50);
            }
        });
    }

    bool listening = false;

private:
    QTcpServer _server;
};
