/*
 * Turns the protocol's integers, headers and names into bytes and back. Integers travel
 * big-endian, text as UTF-8 with its length in front. The larger builders are put together from
 * encodeInt32 and encodeInt64, and parseSenderHeader undoes buildSenderHeader. Nothing is kept
 * between calls.
 */
#include "wire_protocol.h"

#include <QStringDecoder>
#include <QStringList>
#include <QtEndian>

namespace WireProtocol {

QByteArray encodeInt32(qint32 value)
{
    // The bytes may start uninitialized because qToBigEndian overwrites all four.
    QByteArray bytes(4, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray encodeInt64(qint64 value)
{
    QByteArray bytes(8, Qt::Uninitialized);
    qToBigEndian(value, bytes.data());
    return bytes;
}

qint32 decodeInt32(QByteArrayView bytes)
{
    // Q_ASSERT is gone in a release build, so the caller must have cut the view to size already.
    Q_ASSERT(bytes.size() == 4);
    return qFromBigEndian<qint32>(bytes.data());
}

qint64 decodeInt64(QByteArrayView bytes)
{
    Q_ASSERT(bytes.size() == 8);
    return qFromBigEndian<qint64>(bytes.data());
}

QString buildSenderHeader(const QString &senderName, const BatchInfo &batch)
{
    if (batch.batchId.isEmpty()) {
        return senderName;
    }
    return senderName + QLatin1String("|B:") + batch.batchId + QLatin1String("|C:") +
           QString::number(batch.batchCount) + QLatin1String("|I:") +
           QString::number(batch.currentIndex);
}

SenderHeader parseSenderHeader(const QString &header)
{
    // Without a batch marker the whole header is the name, so "a|b" stays "a|b".
    if (!header.contains(QLatin1String("|B:"))) {
        return {header, {}};
    }
    const QStringList pieces = header.split(QLatin1Char('|'));
    SenderHeader parsed{pieces.first(), {}};
    const auto integerOr1 = [](QStringView text) {
        bool ok = false;
        const int value = text.toInt(&ok);
        return ok ? value : 1;
    };
    // Pieces are known by prefix, not by place, and unknown ones are skipped: "Ann|B:7|C:3|I:x"
    // gives name Ann, id 7, count 3 and, as x is no number, index 1.
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QStringView piece(pieces[i]);
        const QStringView rest = piece.mid(2);
        if (piece.startsWith(QLatin1String("B:"))) {
            parsed.batch.batchId = rest.toString();
        } else if (piece.startsWith(QLatin1String("C:"))) {
            parsed.batch.batchCount = integerOr1(rest);
        } else if (piece.startsWith(QLatin1String("I:"))) {
            parsed.batch.currentIndex = integerOr1(rest);
        }
    }
    return parsed;
}

QByteArray buildFirstFlight(const QString &senderHeader)
{
    // Encoded first, because the length sent counts UTF-8 bytes, not QString characters: "é"
    // counts 2.
    const QByteArray header = senderHeader.toUtf8();
    return encodeInt32(handshakeMarker) + encodeInt32(commandTypeSendFile) +
           encodeInt32(static_cast<qint32>(header.size())) + header;
}

QByteArray buildFileDescriptor(const QString &fileName, qint64 fileSize)
{
    const QByteArray name = fileName.toUtf8();
    return encodeInt32(static_cast<qint32>(name.size())) + name + encodeInt64(fileSize);
}

QString fileNameFromPath(const QString &path)
{
    // lastIndexOf answers -1 when a separator is absent; with neither present, mid(0) returns the
    // whole text.
    const qsizetype cut =
        std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(cut + 1);
}

} // namespace WireProtocol

namespace WireProtocol {

std::optional<QString> decodeUtf8(QByteArrayView bytes)
{
    // Stateless makes a sequence cut off at the end an error instead of holding it back for a next
    // call.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace WireProtocol
