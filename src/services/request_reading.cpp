/*
 * Parses a transfer request from a connection, suspending until the bytes of each field have come.
 * Every read goes on where the one before left the shared consumer, so the calls must follow the
 * order in which the sender writes. Lengths are held to an upper limit before their bytes are
 * awaited, and bad input ends the read with a TransferError.
 */
#include "request_reading.h"

#include "chunk_consumer.h"
#include "transfer_errors.h"

using namespace WireProtocol;

namespace RequestReading {

namespace {

QCoro::Task<qint32> readInt32(ChunkConsumer &consumer)
{
    co_return decodeInt32(co_await consumer.readExactBytes(4));
}

} // namespace

QString decodeText(const QByteArray &bytes)
{
    if (auto text = decodeUtf8(bytes)) {
        return *std::move(text);
    }
    throw TransferError(QStringLiteral("FormatException: Invalid UTF-8 in received text"));
}

QCoro::Task<FirstFlight> readFirstFlight(ChunkConsumer &consumer)
{
    const qint32 firstWord = co_await readInt32(consumer);
    // The first word tells the two forms apart: the marker opens a handshake, and any other value
    // is itself the length of a legacy name. Without the marker, 12 means that 12 bytes of name
    // follow, while 0 is refused.
    if (firstWord != handshakeMarker) {
        if (firstWord <= 0 || firstWord > maxLegacyNameLength) {
            throw TransferError::engine(
                QStringLiteral("Invalid filename length: %1").arg(firstWord));
        }
        FirstFlight legacy;
        legacy.legacy = true;
        legacy.legacyName = decodeText(co_await consumer.readExactBytes(firstWord));
        co_return legacy;
    }
    const qint32 commandType = co_await readInt32(consumer);
    if (commandType != commandTypeSendFile) {
        throw TransferError::engine(
            QStringLiteral("Invalid handshake command type: %1").arg(commandType));
    }
    const qint32 headerLength = co_await readInt32(consumer);
    if (headerLength > maxHeaderLength) {
        throw TransferError::engine(QStringLiteral("Invalid header length: %1").arg(headerLength));
    }
    FirstFlight handshake;
    // The bytes are checked as UTF-8 before the header is parsed, so malformed text throws here
    // and never reaches the parser.
    handshake.header =
        parseSenderHeader(decodeText(co_await consumer.readExactBytes(headerLength)));
    co_return handshake;
}

QCoro::Task<QString> readName(ChunkConsumer &consumer)
{
    const qint32 nameLength = co_await readInt32(consumer);
    if (nameLength > maxNameLength) {
        throw TransferError::engine(QStringLiteral("Invalid filename length: %1").arg(nameLength));
    }
    // The length counts bytes, not characters: a name of one "é" is announced as 2.
    co_return decodeText(co_await consumer.readExactBytes(nameLength));
}

QCoro::Task<qint64> readSize(ChunkConsumer &consumer)
{
    const qint64 size = decodeInt64(co_await consumer.readExactBytes(8));
    // Zero passes, as an empty file has that size.
    if (size < 0) {
        throw TransferError::engine(QStringLiteral("Invalid file size: %1").arg(size));
    }
    co_return size;
}

} // namespace RequestReading
