#pragma once

#include "peer_names.h"
#include "transfer_event.h"
#include "transfer_service_config.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <functional>

class FileSend;
class QTcpSocket;
class TransferStore;

// The sending side of the transfer protocol: one connection per file, each run by its own task
// from the connection attempt to the receiver's confirmation, and cancelled together.
class FileSender : public QObject {
    Q_OBJECT

public:
    // deviceName: the name each request is sent with, asked again for every file.
    FileSender(TransferServiceConfig config, std::function<QString()> deviceName,
               std::function<TransferStore &()> store, QObject *parent = nullptr);

    // Sends filePath to targetAddress as wireName (empty: the path's last component),
    // reporting into send while it exists as well as through happened().
    void send(const QString &filePath, const QString &targetAddress, const BatchInfo &batch,
              const QString &wireName, FileSend *send);
    // Ends every send: one still connecting just stops, one connected fails as cancelled.
    void cancelAll();
    int activeCount() const { return static_cast<int>(_activeSendSockets.size()); }
    // The name last heard at an address, for the history of what was sent there.
    void peerHeard(const QString &address, const QString &name) { _peerNames.heard(address, name); }
    // The connections a send still works on, for a shutdown.
    QList<QPointer<QTcpSocket>> openConnections() const { return _openConnections; }

Q_SIGNALS:
    void happened(const TransferEvent &event);

private:
    QCoro::Task<> run(QString filePath, QString targetAddress, BatchInfo batch, QString wireName,
                      QPointer<FileSend> send);

    const TransferServiceConfig _config;
    const std::function<QString()> _deviceName;
    const std::function<TransferStore &()> _store;
    QList<QPointer<QTcpSocket>> _openConnections;
    QList<QPointer<QTcpSocket>> _activeSendSockets;
    // Sends cancelled while still connecting.
    QSet<const QTcpSocket *> _cancelledConnects;
    // Sends cancelled once connected: their failure is a cancel.
    QSet<const QTcpSocket *> _cancelledSends;
    // Kept after discovery stops: the history names the receiver of a send by it.
    PeerNames _peerNames;
};
