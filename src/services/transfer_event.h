#pragma once

#include "request_id.h"

#include <QDateTime>
#include <QMetaType>
#include <QObject>
#include <QString>

namespace TransferEnums {
Q_NAMESPACE

enum class TransferStatus {
    idle,
    serverStarted,
    serverStopped,
    connecting,
    transferring,
    completed,
    error,
    deviceDiscovered,
    deviceLost,
    discoveryStarted,
    discoveryStopped,
};
Q_ENUM_NS(TransferStatus)

enum class TransferDirection {
    send,
    receive,
};
Q_ENUM_NS(TransferDirection)
} // namespace TransferEnums

using TransferEnums::TransferDirection;
using TransferEnums::TransferStatus;

// The message of the receive error that follows TransferService::cancelReceive().
inline constexpr QLatin1String receiveCancelledMessage{"RECEIVE_CANCELLED"};
// The message of a transferring event sent once no data has moved for a while; the next event
// of that file without it says data moves again.
inline constexpr QLatin1String transferStalledMessage{"TRANSFER_STALLED"};

// Member names as they appear in logs and JSON ("completed", "receive").
QString statusName(TransferStatus status);
QString directionName(TransferDirection direction);

// Batch fields shared by every event of one file.
struct BatchInfo {
    QString batchId{};
    int batchCount = 1;
    int currentIndex = 1;

    bool operator==(const BatchInfo &) const = default;
};

// One thing the engine did, as the screens and the command-line tool see it.
class TransferEvent {
    Q_GADGET
    Q_PROPERTY(TransferEnums::TransferStatus status MEMBER status CONSTANT)
    Q_PROPERTY(TransferEnums::TransferDirection direction MEMBER direction CONSTANT)
    Q_PROPERTY(double progress MEMBER progress CONSTANT)
    Q_PROPERTY(double speed MEMBER speed CONSTANT)
    Q_PROPERTY(QString fileName MEMBER fileName CONSTANT)
    Q_PROPERTY(qint64 fileSize MEMBER fileSize CONSTANT)
    Q_PROPERTY(QString message MEMBER message CONSTANT)
    Q_PROPERTY(QString batchId MEMBER batchId CONSTANT)
    Q_PROPERTY(int batchCount MEMBER batchCount CONSTANT)
    Q_PROPERTY(int currentIndex MEMBER currentIndex CONSTANT)
    Q_PROPERTY(QString senderAddress MEMBER senderAddress CONSTANT)

public:
    TransferStatus status = TransferStatus::idle;
    TransferDirection direction = TransferDirection::send;
    double progress = 0.0;
    double speed = 0.0;
    QString fileName{};
    qint64 fileSize = 0;
    QString message{};
    QString batchId{};
    int batchCount = 1;
    int currentIndex = 1;
    // A request's sending IPv4 address, so that the user sees who asks; not in logs or JSON.
    QString senderAddress{};
    // The incoming connection a receive event belongs to, and whether its request was accepted
    // (by the user or by always-accept): only an accepted connection's events may change what
    // the screens show of a receive. Not in logs or JSON.
    RequestId request{};
    bool accepted = false;

    BatchInfo batch() const { return {batchId, batchCount, currentIndex}; }

    // "TransferEvent(status: TransferStatus.completed, direction: ...)"
    Q_INVOKABLE QString toString() const;

    bool operator==(const TransferEvent &) const = default;
};
Q_DECLARE_METATYPE(TransferEvent)

struct DiscoveredDevice {
    QString ip;
    QDateTime lastSeen;
    QString name;
};
