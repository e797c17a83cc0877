#pragma once

#include "device_discovery.h"
#include "file_send.h"
#include "file_sender.h"
#include "presence_broadcast.h"
#include "receive_server.h"
#include "request_decisions.h"
#include "transfer_event.h"
#include "transfer_service_config.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class IncomingRequest;
class TransferStore;

// The transfer engine: owns every socket and timer and reports what it does through
// transferEvents(). main() and the command-line tool each make one and pass it on; tests make
// their own with another configuration. Its parts do the work: the receiving server, the
// request decisions, the sender, discovery and the presence broadcast.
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
    void setAlwaysAccept(bool accept) { _decisions->setAlwaysAccept(accept); }
    bool alwaysAccept() const { return _decisions->alwaysAccept(); }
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
    void respondToHandshake(bool accept) { _decisions->respond(accept); }
    // Drops every accepted transfer still receiving: its temporary file goes as after any
    // failure, the sender's send fails, and the error event carries receiveCancelledMessage.
    // The rest of an accepted batch is asked again. Answers whether a transfer was dropped.
    bool cancelReceive() { return _server->cancelReceive(); }
    bool isServerRunning() const { return _server->isRunning(); }
    // Connections accepted from now on store into folder; those already running keep theirs.
    void setSaveDirectory(const QString &folder) { _server->setFolder(folder); }
    const QString &saveDirectory() const { return _server->folder(); }

    // Sender
    // wireName: what the receiver is told the file is called; empty for the path's last
    // component. The answer follows this send alone: its events and its outcome.
    FileSend::Handle send(const QString &filePath, const QString &targetAddress, int batchCount,
                          const QString &batchId, int currentIndex, const QString &wireName = {});
    // The same, followed through transferEvents only.
    bool sendFile(const QString &filePath, const QString &targetAddress, int batchCount,
                  const QString &batchId, int currentIndex, const QString &wireName = {});
    bool cancelTransfer();
    int activeSendCount() const { return _sender->activeCount(); }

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
    // The store for the parts, still made on first use.
    std::function<TransferStore &()> storeOnDemand();
    // Ends every handler and send still running, while the engine is whole.
    void endOpenConnections();

    const TransferServiceConfig _config;
    QString _deviceName;
    std::unique_ptr<TransferStore> _store;
    // Owned as children: quietened with the rest when the engine goes.
    PresenceBroadcast *const _broadcast;
    DeviceDiscovery *const _discovery;
    RequestDecisions *const _decisions;
    ReceiveServer *const _server;
    FileSender *const _sender;
};
