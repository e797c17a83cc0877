#pragma once

#include "wire_protocol.h"

#include <QCoroTask>
#include <QString>

class ChunkConsumer;

// Reading a transfer request from a connection: the parsing of outside input, apart from the
// decisions and the file, so that it can be tried on its own.
namespace RequestReading {

// What arrives before the decision: the sender header, or in the legacy form the file's name.
struct FirstFlight {
    bool legacy = false;
    WireProtocol::SenderHeader header;
    QString legacyName;
};

// All four throw TransferError (EOFException when the connection ends first).
QCoro::Task<FirstFlight> readFirstFlight(ChunkConsumer &consumer);
// The name of an accepted handshake-form request: its length, then the name.
QCoro::Task<QString> readName(ChunkConsumer &consumer);
// The announced file size, never negative.
QCoro::Task<qint64> readSize(ChunkConsumer &consumer);
// Strict UTF-8, as every received text must be.
QString decodeText(const QByteArray &bytes);

} // namespace RequestReading
