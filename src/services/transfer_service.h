#pragma once

#include "batch_acceptance.h"
#include "busy_notices.h"
#include "device_discovery.h"
#include "file_send.h"
#include "peer_names.h"
#include "pending_connections.h"
#include "presence_broadcast.h"
#include "received_folders.h"
#include "request_event.h"
#include "transfer_event.h"
#include "transfer_service_config.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <map>
#include <memory>

class QTcpServer;
class QTcpSocket;
class IncomingRequest;
class TransferStore;

// The transfer engine: owns every socket and timer and reports what it does through
// transferEvents(). main() and the command-line tool each make one and pass it on; tests make
// their own with another configuration.
class TransferService : public QObject {
    Q_OBJECT

public:
    explicit TransferService(TransferServiceConfig config = {}, QObject *parent = nullptr);
    ~TransferService() override;

    const TransferServiceConfig &config() const { return _config; }

    // The name announced and sent with each request: the host name until the owner of the
    // preferences gives another. A new name is used from the next announcement and request.
    QString getDeviceName() const { return _deviceName; }
    void setDeviceName(const QString &name) { _deviceName = name; }
    // Requests are accepted unasked (while the folder can take files).
    void setAlwaysAccept(bool accept) { _alwaysAccept = accept; }
    bool alwaysAccept() const { return _alwaysAccept; }
    bool deleteFile(const QString &path);
    // The record of every file this engine stored, made on first use; the files already in the
    // default folder are taken in once in its life.
    TransferStore &store();
    bool requestIgnoreBatteryOptimizations() const { return true; }
    bool installApk() const { return false; }

    // Receiving server
    bool startServer(const QString &saveDirectory);
    // Answers whichever request waits for the user; the window and the command-line tool
    // answer the IncomingRequest they were handed instead.
    void respondToHandshake(bool accept);
    // Drops every accepted transfer still receiving: its temporary file goes as after any
    // failure, the sender's send fails, and the error event carries receiveCancelledMessage.
    // The rest of an accepted batch is asked again. Answers whether a transfer was dropped.
    bool cancelReceive();
    bool isServerRunning() const { return !_serverSocket.isNull(); }
    // Connections accepted from now on store into folder; those already running keep theirs.
    void setSaveDirectory(const QString &folder) { _saveDirectory = folder; }
    const QString &saveDirectory() const { return _saveDirectory; }

    // Sender
    // wireName: what the receiver is told the file is called; empty for the path's last
    // component. The answer follows this send alone: its events and its outcome.
    FileSend::Handle send(const QString &filePath, const QString &targetAddress, int batchCount,
                          const QString &batchId, int currentIndex, const QString &wireName = {});
    // The same, followed through transferEvents only.
    bool sendFile(const QString &filePath, const QString &targetAddress, int batchCount,
                  const QString &batchId, int currentIndex, const QString &wireName = {});
    bool cancelTransfer();
    int activeSendCount() const { return static_cast<int>(_activeSendSockets.size()); }

    // Discovery
    bool startDiscovery();
    bool stopDiscovery();
    // Binding is synchronous: right after startDiscovery() this tells whether it worked.
    bool isDiscoveryRunning() const { return _discovery->isRunning(); }

    // Local addresses, best first
    QStringList getIpAddresses() const;

Q_SIGNALS:
    // Always delivered queued, in emission order.
    void transferEvents(const TransferEvent &event);
    // A request waits for its user: delivered queued, right after its `asked` event, while it
    // is still open. The engine owns it.
    void requestAsked(IncomingRequest *request);

private:
    void emitEvent(TransferEvent event);

    QCoro::Task<> _handleDesktopIncomingConnection(QTcpSocket *connection, quint64 connectionId);
    // A request's answer (1, 2 or 3); folderChecked when it was given unasked, in the same turn
    // of the loop as the check that the folder takes files.
    struct Decision {
        int answer;
        bool folderChecked = false;
    };
    // Answers 1, 2 or 3; on 1 the caller's transfer counts in _busyTransfers until it ends. First
    // come, first served: while one request waits for the user every other is answered busy,
    // and the waiting one is never replaced. A request that ends unanswered (time-out, sender
    // gone) is announced as ended.
    QCoro::Task<Decision> _performDesktopHandshake(QString senderName, int batchCount,
                                                   QString batchId, int currentIndex,
                                                   QTcpSocket *connection, QString senderAddress,
                                                   RequestId request);
    // The rest of a batch the user accepted goes through unasked; anything else is asked.
    QCoro::Task<Decision> decideRequest(quint32 sender, QString senderName, BatchInfo batch,
                                        QTcpSocket *connection, RequestId request);
    // Whether the folder in use can take a file now; requests are accepted unasked only then.
    bool folderTakesFiles() const;
    // The busy answer to a request, told to the user once per address while the receiver is
    // held (a busy request event).
    int answerBusy(RequestEvents::Request request);
    void batchFileEnded(quint32 sender, const BatchInfo &batch, bool whole);
    void acceptConnections();
    // Ends every handler and send still running, while the engine is whole.
    void endOpenConnections();

    QCoro::Task<> _sendDesktopFile(QString filePath, QString targetAddress, int batchCount,
                                   QString batchId, int currentIndex, QString wireName,
                                   QPointer<FileSend> send);

    const TransferServiceConfig _config;

    QPointer<QTcpServer> _serverSocket;
    QString _saveDirectory;
    QString _deviceName;
    bool _alwaysAccept = false;
    // Owned as children: quietened with the rest when the engine goes.
    PresenceBroadcast *const _broadcast;
    DeviceDiscovery *const _discovery;

    // Accepted transfers still running: the receiver is busy while any runs.
    int _busyTransfers = 0;
    PendingConnections _pendingConnections;
    QHash<quint64, QPointer<QTcpSocket>> _undecidedConnections;
    // Accepted connections whose data may still come, and those the user cancelled.
    QHash<quint64, QPointer<QTcpSocket>> _acceptedReceives;
    QSet<quint64> _cancelledReceives;
    quint64 _nextConnectionId = 1;
    // Every connection a handler or a send still works on, for the shutdown.
    QList<QPointer<QTcpSocket>> _openConnections;
    QList<QPointer<QTcpSocket>> _activeSendSockets;
    // Sends cancelled while still connecting.
    QSet<const QTcpSocket *> _cancelledConnects;
    // Sends cancelled once connected: their failure is a cancel.
    QSet<const QTcpSocket *> _cancelledSends;
    // The one request that waits for its user.
    QPointer<IncomingRequest> _pendingRequest;
    BatchAcceptance _batchAcceptance;
    ReceivedFolders _receivedFolders;
    BusyNotices _busyNotices;
    PeerNames _peerNames;
    std::unique_ptr<TransferStore> _store;
};
