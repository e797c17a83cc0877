// A receiver under a flood of connections that never speak, as a separate process with the
// descriptor limits a user's shell gives it.
#include "cli_process.h"
#include "test_support.h"
#include "wire_protocol.h"

#include <QFile>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

using namespace WireProtocol;

namespace {

// Connections that open and then say nothing, each from its own local address and port.
class SilentFlood {
public:
    // Connection i binds to address i modulo the list's length, so 128 connections from 16
    // addresses make 8 from each. The sockets don't block: connect starts a connection and returns
    // without waiting for it.
    SilentFlood(quint16 port, const QStringList &fromAddresses, int count)
    {
        for (int i = 0; i < count; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            // Stopping early leaves size() below the requested count, which the test compares
            // before going on.
            if (fd < 0) {
                return;
            }
            // Recorded before bind, so the destructor closes the descriptor even if the loop ends
            // there.
            _descriptors.push_back(fd);
            // The port stays 0, which lets the kernel pick a free one for each socket.
            sockaddr_in from{};
            from.sin_family = AF_INET;
            ::inet_pton(AF_INET, fromAddresses.at(i % fromAddresses.size()).toLatin1().constData(),
                        &from.sin_addr);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::bind(fd, reinterpret_cast<sockaddr *>(&from), sizeof from) != 0) {
                return;
            }
            ::connect(fd, reinterpret_cast<sockaddr *>(&to), sizeof to);
        }
    }
    ~SilentFlood()
    {
        for (const int fd : _descriptors) {
            ::close(fd);
        }
    }
    // The object owns its descriptors; a copy would close them a second time.
    SilentFlood(const SilentFlood &) = delete;
    SilentFlood &operator=(const SilentFlood &) = delete;

    int size() const { return static_cast<int>(_descriptors.size()); }

private:
    std::vector<int> _descriptors;
};

// The soft descriptor limit of a running process.
qint64 openFilesLimit(qint64 pid)
{
    // Linux lists a process's limits here as a table. The result is -1 if it can't be read or has
    // no such line.
    QFile limits(QStringLiteral("/proc/%1/limits").arg(pid));
    if (!limits.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : limits.readAll().split('\n')) {
        if (line.startsWith("Max open files")) {
            // The name column is 25 characters wide, so what follows is the soft limit, the hard
            // limit and the unit; the first of these is taken.
            return line.mid(25).simplified().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

} // namespace

class TestReceiverLimits : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _home;
    quint16 _port = 0;

    std::unique_ptr<CliProcess> startReceiver(rlim_t soft, rlim_t hard,
                                              const QStringList &environment = {})
    {
        auto cli = std::make_unique<CliProcess>(*_home, _port, freeTcpPort());
        // Starts from the environment the process already has, so the pairs are added to it rather
        // than replacing it.
        QProcessEnvironment variables = cli->process.processEnvironment();
        for (const QString &pair : environment) {
            // Splits at the first equals sign only: A=b=c sets A to b=c.
            variables.insert(pair.section(QLatin1Char('='), 0, 0),
                             pair.section(QLatin1Char('='), 1));
        }
        cli->process.setProcessEnvironment(variables);
        // Runs in the child between fork and exec, so the limits apply to the receiver and not to
        // this test. It has to be set before start().
        cli->process.setChildProcessModifier([soft, hard] {
            const rlimit limit{soft, hard};
            ::setrlimit(RLIMIT_NOFILE, &limit);
        });
        cli->start({QStringLiteral("receive"), QStringLiteral("--yes"), QStringLiteral("--dir"),
                    _home->filePath(QStringLiteral("in"))});
        return cli;
    }

    // One whole handshake-form transfer from 127.0.0.1; answers the receiver's reply bytes.
    QByteArray sendOneFile()
    {
        RawPeer peer;
        if (!peer.connectTo(_port)) {
            return "<no connection>";
        }
        peer.send(buildFirstFlight(QStringLiteral("legit")));
        const QByteArray answer = peer.readBytes(1, 20000);
        // One byte of value 1 lets the transfer go on. Any other answer is returned as it is, so
        // that the failed comparison shows it.
        if (answer != QByteArray(1, 1)) {
            return answer;
        }
        // The descriptor announces 2 bytes and "ok" is exactly those two.
        peer.send(buildFileDescriptor(QStringLiteral("legit.txt"), 2) + "ok");
        return answer + peer.readUntilClosed(20000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The flood needs as many descriptors here as it opens.
        rlimit limit{};
        QVERIFY(::getrlimit(RLIMIT_NOFILE, &limit) == 0);
        // A process may raise its soft limit up to the hard one without privileges.
        limit.rlim_cur = limit.rlim_max;
        QVERIFY(::setrlimit(RLIMIT_NOFILE, &limit) == 0);
        // 2200 covers the largest flood of 2000 and leaves some for the test's own use. A skip
        // here skips the whole class.
        if (limit.rlim_cur < 2200) {
            QSKIP("this system allows fewer than 2200 descriptors per process");
        }
    }
    // Runs before each table row, so every receiver gets a fresh home directory and port.
    void init()
    {
        _home = std::make_unique<QTemporaryDir>();
        _port = freeTcpPort();
    }

    // Starts with 256 of at most 2048 and expects the receiver to have raised itself to 2048. The
    // limit is read after the "Receiving into" line, when startup has got that far.
    void descriptorLimitIsRaisedAtStart()
    {
        const auto receiver = startReceiver(256, 2048);
        QVERIFY(receiver->waitForError("Receiving into"));
        QCOMPARE(openFilesLimit(receiver->process.processId()), 2048);
    }

    void silentFloodLeavesRoomForASender_data()
    {
        QTest::addColumn<QStringList>("attackers");
        QTest::addColumn<int>("connections");
        QTest::addColumn<int>("descriptors");
        // More silent connections than the receiver may have descriptors, all from one address.
        QTest::newRow("2000 from one address")
            << QStringList{QStringLiteral("127.0.0.2")} << 2000 << 1024;
        // From many addresses, beyond what few descriptors allow: accepting fails for lack of
        // them until the silent ones time out.
        QStringList many;
        for (int i = 1; i <= 16; ++i) {
            many << QStringLiteral("127.0.1.%1").arg(i);
        }
        // 128 connections stand against 48 descriptors.
        QTest::newRow("from many addresses, few descriptors") << many << 128 << 48;
    }
    void silentFloodLeavesRoomForASender()
    {
        QFETCH(QStringList, attackers);
        QFETCH(int, connections);
        QFETCH(int, descriptors);
        // Soft and hard limits are equal, so the receiver can't raise its own and the shortage is
        // real.
        const auto receiver = startReceiver(descriptors, descriptors,
                                            {QStringLiteral("SKIMLANE_REQUEST_TIMEOUT_MS=1500")});
        QVERIFY(receiver->waitForError("Receiving into"));
        // The flood lives until the function returns, so this side keeps its connections open
        // while the real sender transfers.
        const SilentFlood flood(_port, attackers, connections);
        QCOMPARE(flood.size(), connections);
        // Gives the silent connections time to reach the receiver before the sender does.
        QTest::qWait(300);
        // The first 01 lets the transfer go on, and the second is what the receiver sends before
        // closing.
        QCOMPARE(sendOneFile(), QByteArray::fromHex("0101"));
        QVERIFY(receiver->waitForOutput("completed legit.txt"));
        QCOMPARE(receiver->process.state(), QProcess::Running);
    }
};

QTEST_GUILESS_MAIN(TestReceiverLimits)
#include "tst_receiver_limits.moc"
