#pragma once

#include "device_table.h"
#include "transfer_event.h"

#include <QObject>

class QTimer;
class QUdpSocket;

// Hearing the others: the discovery socket, the one table of devices heard and its expiry
// sweep. What it hears it reports as the engine's discovery events.
class DeviceDiscovery : public QObject {
    Q_OBJECT

public:
    explicit DeviceDiscovery(quint16 port, QObject *parent = nullptr);

    // Binding is synchronous: isRunning() tells at once whether it worked.
    void start();
    // Forgets every device heard: the next start hears them anew.
    void stop();
    bool isRunning() const { return _socket != nullptr; }

Q_SIGNALS:
    void happened(const TransferEvent &event);

private:
    void readDatagrams();
    void sweepExpired();
    void tell(TransferStatus status, const DiscoveredDevice &device = {});

    const quint16 _port;
    QUdpSocket *_socket = nullptr;
    QTimer *_sweep = nullptr;
    DeviceTable _devices;
    // Said once on the console each time the table fills up.
    bool _tableFull = false;
};
