#pragma once

#include "pending_connections.h"
#include "received_folders.h"
#include "request_id.h"
#include "transfer_event.h"
#include "transfer_service_config.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;
class RequestDecisions;
class TransferStore;

// The receiving side of the transfer protocol: the listening socket, one handler per
// connection from its first byte to the stored file, and the folder files are stored in.
// Who is let in, decisions decides.
class ReceiveServer : public QObject {
    Q_OBJECT

public:
    ReceiveServer(TransferServiceConfig config, RequestDecisions &decisions,
                  std::function<TransferStore &()> store, QObject *parent = nullptr);

    // Listens and stores into folder; true when it listens (already or now).
    bool start(const QString &folder);
    bool isRunning() const { return !_server.isNull(); }
    // Connections accepted from now on store into folder; those already running keep theirs.
    void setFolder(const QString &folder) { _folder = folder; }
    const QString &folder() const { return _folder; }
    // Drops every accepted transfer still receiving; the rest of its batch is asked again.
    bool cancelReceive();
    // The connections a handler still works on, for a shutdown.
    QList<QPointer<QTcpSocket>> openConnections() const { return _openConnections; }

Q_SIGNALS:
    void happened(const TransferEvent &event);

private:
    void acceptConnections();
    QCoro::Task<> handle(QTcpSocket *connection, quint64 connectionId);

    const TransferServiceConfig _config;
    RequestDecisions &_decisions;
    const std::function<TransferStore &()> _store;
    QPointer<QTcpServer> _server;
    QString _folder;
    PendingConnections _pendingConnections;
    QHash<quint64, QPointer<QTcpSocket>> _undecidedConnections;
    // Accepted connections whose data may still come, and those the user cancelled.
    QHash<quint64, QPointer<QTcpSocket>> _acceptedReceives;
    QSet<quint64> _cancelledReceives;
    quint64 _nextConnectionId = 1;
    QList<QPointer<QTcpSocket>> _openConnections;
    ReceivedFolders _receivedFolders;
};
