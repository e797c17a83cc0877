#pragma once

#include "transfer_event.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Byte layout of the TCP transfer protocol. Pure functions: no I/O.
namespace WireProtocol {

constexpr qint32 handshakeMarker = 2147483647;
constexpr qint32 commandTypeSendFile = 1;
constexpr int maxLegacyNameLength = 1024;
// Bounds of our own: a request beyond them is refused like any other malformed one.
constexpr qint32 maxHeaderLength = 64 * 1024;
constexpr qint32 maxNameLength = 4096;

enum Answer : quint8 { accepted = 1, rejected = 2, busy = 3 };
constexpr char saveConfirmation = 1;
// In place of the save confirmation, sent as soon as the size is known: the file does not fit
// in the receiver's free space. Any other value than saveConfirmation reads as unconfirmed to
// a sender that does not know it.
constexpr char noRoom = 4;

QByteArray encodeInt32(qint32 value);
QByteArray encodeInt64(qint64 value);
// The view must hold exactly 4 or 8 bytes.
qint32 decodeInt32(QByteArrayView bytes);
qint64 decodeInt64(QByteArrayView bytes);

struct SenderHeader {
    QString senderName;
    BatchInfo batch;

    bool operator==(const SenderHeader &) const = default;
};

// "name" outside a batch, otherwise "name|B:id|C:count|I:index".
QString buildSenderHeader(const QString &senderName, const BatchInfo &batch);
SenderHeader parseSenderHeader(const QString &header);

// Marker, command type, header length and header.
QByteArray buildFirstFlight(const QString &senderHeader);
// Name length, name and size: what follows an accepted handshake, or a whole legacy request.
QByteArray buildFileDescriptor(const QString &fileName, qint64 fileSize);

// The last component of a path, split at both '/' and '\'.
QString fileNameFromPath(const QString &path);

} // namespace WireProtocol

namespace WireProtocol {
// Strict UTF-8: answers nothing when the bytes are not valid UTF-8.
std::optional<QString> decodeUtf8(QByteArrayView bytes);
} // namespace WireProtocol
