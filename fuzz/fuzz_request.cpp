// The receiver's reading of a request, first flight and second, through ChunkConsumer over a
// real loopback connection that delivers the input and then ends. Opens sockets: run it inside
// scripts/private-network.sh.
#include "chunk_consumer.h"
#include "request_reading.h"
#include "transfer_errors.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QTcpServer>
#include <QTcpSocket>

#include <cstdlib>
#include <memory>

using namespace std::chrono_literals;

namespace {

// Both live as long as the process: destroyed at exit they would outlive Qt's own globals.
QCoreApplication *application = nullptr;
QTcpServer *listener = nullptr;

QCoro::Task<> readRequest(QTcpSocket *connection)
{
    ChunkConsumer consumer(connection, 2s);
    try {
        const RequestReading::FirstFlight first =
            co_await RequestReading::readFirstFlight(consumer);
        if (!first.legacy) {
            const QString name = co_await RequestReading::readName(consumer);
            if (name.size() > WireProtocol::maxNameLength) {
                std::abort();
            }
        }
        if (co_await RequestReading::readSize(consumer) < 0) {
            std::abort();
        }
    } catch (const TransferError &) {
        // Refusing malformed input is the expected outcome.
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    application = new QCoreApplication(*argc, *argv);
    listener = new QTcpServer(application);
    if (!listener->listen(QHostAddress::LocalHost, 0)) {
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QTcpSocket sender;
    sender.connectToHost(QHostAddress::LocalHost, listener->serverPort());
    if (!sender.waitForConnected(2000) || !listener->waitForNewConnection(2000)) {
        std::abort();
    }
    const std::unique_ptr<QTcpSocket> receiver(listener->nextPendingConnection());
    if (size > 0) {
        sender.write(reinterpret_cast<const char *>(data), static_cast<qint64>(size));
        sender.waitForBytesWritten(2000);
    }
    sender.disconnectFromHost();
    QCoro::waitFor(readRequest(receiver.get()));
    // No lingering closes: thousands of runs would use up the local ports.
    receiver->abort();
    sender.abort();
    return 0;
}
