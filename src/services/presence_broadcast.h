#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>

class QTimer;
class QUdpSocket;

// Announcing this device: once a second, on each of its addresses, from the first start to the
// end of the process.
class PresenceBroadcast : public QObject {
    Q_OBJECT

public:
    // addresses: this machine's addresses, best first, asked again at every announcement.
    PresenceBroadcast(quint16 port, std::function<QStringList()> addresses,
                      QObject *parent = nullptr);
    ~PresenceBroadcast() override;

    // Announces the name deviceName answers from now on, asked again at every announcement so
    // that a new name is heard from the next second; nothing when it already announces.
    void start(std::function<QString()> deviceName);

private:
    void announce();
    // One socket bound to each address, so that each interface's peers hear it.
    void syncSockets(const QStringList &addresses);

    const quint16 _port;
    const std::function<QStringList()> _addresses;
    QUdpSocket *_socket = nullptr;
    QTimer *_timer = nullptr;
    std::function<QString()> _name;
    std::map<QString, std::unique_ptr<QUdpSocket>> _socketsByAddress;
};
