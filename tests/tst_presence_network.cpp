// The presence broadcast and discovery between real hosts: network namespaces on a private
// bridge, the real command-line tool on each.
#include "presence_datagram.h"
#include "test_network.h"
#include "test_support.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkDatagram>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTimer>
#include <QUdpSocket>

namespace {

// Receivers announce to this port; Capture listens on it and NameFlood sends to it.
constexpr quint16 presencePort = 8889;

const QString cli = QStringLiteral(SKIMLANE_CLI);

// Presence datagrams heard on one host, each with the time it arrived.
class Capture {
public:
    // The whole datagram is kept, since tests look at its sender, destination and ports as well as
    // its text.
    struct Heard {
        QNetworkDatagram datagram;
        // Milliseconds on the clock given to Capture. The tests give the same clock to their
        // HostProcess objects, so these times and those of output lines can be subtracted from
        // each other.
        qint64 atMs;
    };

    // The clock is kept by reference, so it must outlive the capture, and it must already be
    // running.
    Capture(const TestNetwork &network, int host, const QElapsedTimer &clock)
        : _clock(clock)
    {
        // A Linux socket belongs to the network namespace it was created in. Binding here
        // therefore ties the socket to the host for good, even after the constructor has ended.
        const InNamespace inside(network.namespaceOf(host));
        // Shared, like discovery's own socket, so both hear every broadcast.
        _bound = inside.entered() &&
                 _socket.bind(QHostAddress::AnyIPv4, presencePort,
                              QUdpSocket::ShareAddress | QUdpSocket::ReuseAddressHint);
        // Takes everything that is waiting on each signal, as Qt does not signal again while a
        // datagram is left unread. The time is that of reading, so the list fills only while the
        // test runs the event loop.
        QObject::connect(&_socket, &QUdpSocket::readyRead, &_socket, [this] {
            while (_socket.hasPendingDatagrams()) {
                heard.append({_socket.receiveDatagram(), _clock.elapsed()});
            }
        });
    }
    // False when the namespace could not be entered or the port not bound; nothing would ever be
    // heard then, so tests check it first.
    bool isBound() const { return _bound; }

    // The entries sent from one address, oldest first.
    QList<Heard> from(const QString &address) const
    {
        QList<Heard> matching;
        for (const Heard &entry : heard) {
            if (entry.datagram.senderAddress().toString() == address) {
                matching.append(entry);
            }
        }
        return matching;
    }

    // In order of arrival; grows for as long as the capture lives.
    QList<Heard> heard;

private:
    const QElapsedTimer &_clock;
    QUdpSocket _socket;
    bool _bound = false;
};

// Distinct names at a steady rate from one host, for a bounded time, as a misbehaving or
// hostile machine on the network might send them.
class NameFlood {
public:
    // The total is fixed up front: 300 names per second for 5 seconds makes 1500.
    NameFlood(const TestNetwork &network, int host, int namesPerSecond, int seconds)
        : _address(network.address(host))
        , _remaining(namesPerSecond * seconds)
    {
        const InNamespace inside(network.namespaceOf(host));
        _bound = inside.entered() && _socket.bind(QHostAddress::AnyIPv4, 0);
        constexpr int tickMs = 10;
        // At 300 names per second this is 300 * 10 / 1000 = 3 per tick. The division rounds down,
        // so the rate should be a multiple of 100 to be met exactly.
        const int perTick = namesPerSecond * tickMs / 1000;
        // Qt's default timer may be off by some percent of its interval; the precise type keeps to
        // the millisecond, which a 10 ms tick needs.
        _timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&_timer, &QTimer::timeout, &_timer, [this, perTick] {
            // Both counts move together, so a last tick with less than a full share left sends
            // just the rest.
            for (int i = 0; i < perTick && _remaining > 0; ++i, --_remaining) {
                // The running number makes each name new: flood0, flood1 and so on. All carry the
                // flooding host's address, by which the test tells them from a real receiver's.
                _socket.writeDatagram(
                    Presence::buildDatagram(QStringLiteral("flood%1").arg(_sent++), _address),
                    QHostAddress(QHostAddress::Broadcast), presencePort);
            }
            if (_remaining == 0) {
                _timer.stop();
            }
        });
        _timer.start(tickMs);
    }
    bool isBound() const { return _bound; }
    // Turns false once the last name is sent, which lets a test prove that something happened
    // during the flood.
    bool isRunning() const { return _timer.isActive(); }
    // Counts names handed to the socket, whether or not they arrived.
    int sent() const { return _sent; }

private:
    QString _address;
    int _remaining;
    int _sent = 0;
    QUdpSocket _socket;
    QTimer _timer;
    bool _bound = false;
};

QByteArray randomBytes(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator::global()->fillRange(reinterpret_cast<quint32 *>(bytes.data()),
                                          size / qsizetype(sizeof(quint32)));
    return bytes;
}

// True only if the file took every byte; a short write counts as failure.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// An unreadable file gives an empty array, which equals no real SHA-256 value, so a comparison
// with one fails instead of passing by accident.
QByteArray sha256Of(const QString &path)
{
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    return file.open(QIODevice::ReadOnly) && hash.addData(&file) ? hash.result() : QByteArray();
}

// A line that is not a JSON object gives an empty object. Its fields all read as empty strings, so
// callers can pass it any output line and simply find no match.
QJsonObject jsonOf(const QByteArray &line)
{
    return QJsonDocument::fromJson(line).object();
}

// A line of discover --json: {"event": "found"|"lost", "name": ..., "address": ...}.
std::optional<HostProcess::Line> firstDevice(HostProcess &process, const QString &event,
                                             const QString &address, int timeoutMs)
{
    // Looks before it checks the time, so there is at least one look even with a timeout of 0.
    // Each pass starts again from the first line, so a device printed before the call is found
    // too. Between looks qWait keeps the event loop running.
    QElapsedTimer waited;
    waited.start();
    do {
        for (const HostProcess::Line &line : process.lines()) {
            const QJsonObject device = jsonOf(line.text);
            if (device.value(QStringLiteral("event")).toString() == event &&
                device.value(QStringLiteral("address")).toString() == address) {
                return line;
            }
        }
        QTest::qWait(20);
    } while (waited.elapsed() < timeoutMs);
    return std::nullopt;
}

// Finds the first JSON line with the given status, in the same way as firstDevice. With a timeout
// of 0 it serves to show that a status has not been printed so far.
std::optional<HostProcess::Line> firstEvent(HostProcess &process, const QString &status,
                                            int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    do {
        for (const HostProcess::Line &line : process.lines()) {
            if (jsonOf(line.text).value(QStringLiteral("status")).toString() == status) {
                return line;
            }
        }
        QTest::qWait(20);
    } while (waited.elapsed() < timeoutMs);
    return std::nullopt;
}

} // namespace

// Each test builds a network of its own, on which host N of a plain network has the address
// 10.213.7.N. The network is declared before the processes and captures that use it: C++ destroys
// locals in reverse order, so it goes last.
class TestPresenceNetwork : public QObject {
    Q_OBJECT

    QElapsedTimer _clock;

    // Builds a new list on each call, so a test can append options with << without affecting the
    // others.
    static QStringList receive() { return {cli, QStringLiteral("receive")}; }
    // Discovery that prints one JSON line per event and ends by itself after the given number of
    // seconds.
    static QStringList discover(const QString &seconds)
    {
        return {cli, QStringLiteral("discover"), QStringLiteral("--json"),
                QStringLiteral("--seconds"), seconds};
    }

private Q_SLOTS:
    void initTestCase()
    {
        // A skip in initTestCase skips all tests of the class, so none has to ask again whether
        // namespaces can be made.
        if (const QString reason = TestNetwork::unavailableReason(); !reason.isEmpty()) {
            QSKIP(qPrintable(reason));
        }
        // Started once for all tests: a single reading has no meaning of its own, only the
        // difference of two.
        _clock.start();
    }

    // Adapters named as on real machines: the ranking follows their names and addresses,
    // and the broadcast announces every address, best first.
    void ranksRealAdaptersAndAnnouncesEach()
    {
        const TestNetwork network({{
            {QStringLiteral("vmnet8"), {"172.16.5.1/24", "10.5.5.5/24"}},
            {QStringLiteral("Wi-Fi"), {"192.168.137.1/24"}},
            {QStringLiteral("eth0"), {"10.0.0.4/24", "169.254.7.7/16"}},
            {QStringLiteral("eth1"), {"10.5.5.5/24"}},
            {QStringLiteral("wlan0"), {"192.168.1.20/24"}},
        }});
        QVERIFY2(network.isUp(), qPrintable(network.error()));
        const QStringList expected{"192.168.1.20", "10.0.0.4", "10.5.5.5", "192.168.137.1",
                                   "172.16.5.1"};

        TransferService service;
        QStringList addresses;
        {
            ConsoleCapture console;
            const InNamespace inside(network.namespaceOf(1));
            QVERIFY(inside.entered());
            // Called in the test's own process, which sees the host's adapters only while it is
            // inside the namespace. The console comparison that follows demands exactly one line,
            // the choice of the best address.
            addresses = service.getIpAddresses();
            QCOMPARE(console.lines, QStringList{QStringLiteral(
                                        "Selected best desktop IP: 192.168.1.20 on interface: "
                                        "wlan0 (score: 30)")});
        }
        QCOMPARE(addresses, expected);

        // Listens before the receiver starts. Missing part of the first round could change the
        // order in which addresses are first seen.
        Capture capture(network, 1, _clock);
        QVERIFY(capture.isBound());
        // The address choice is an engine console line: shown with --verbose.
        HostProcess receiver(network, 1, QStringLiteral("multi"), receive() << "--verbose", _clock);
        QVERIFY2(receiver.waitForError("Selected best desktop IP: 192.168.1.20 on interface: "
                                       "wlan0 (score: 30)"),
                 receiver.errors().constData());
        QVERIFY(QTest::qWaitFor([&] { return capture.heard.size() >= 40; }, 5000));

        // A host hears its own broadcasts: every address, in ranking order within a round.
        QStringList announced;
        for (const Capture::Heard &entry : std::as_const(capture.heard)) {
            const QString address =
                QString::fromUtf8(entry.datagram.data()).section(QLatin1Char(':'), 2);
            if (!announced.contains(address)) {
                announced.append(address);
            }
        }
        QCOMPARE(announced, expected);
    }

    // Host 2 records what host 1 sends. The datagrams are grouped into rounds by arrival time,
    // then the content of the rounds and their pace are checked.
    void announcesOncePerSecondOnTheWire()
    {
        const TestNetwork network(2);
        QVERIFY2(network.isUp(), qPrintable(network.error()));
        Capture capture(network, 2, _clock);
        QVERIFY(capture.isBound());
        // A name with a space and a colon, so the datagrams below also show that the tool replaces
        // both before announcing.
        HostProcess receiver(network, 1, QStringLiteral("Ann's Mac:2"), receive() << "--verbose",
                             _clock);
        QVERIFY2(receiver.waitForError("Selected best desktop IP: 10.213.7.1 on interface: eth0 "
                                       "(score: 15)"),
                 receiver.errors().constData());

        QVERIFY(QTest::qWaitFor([&] { return !capture.heard.isEmpty(); }, 5000));
        // About five more rounds at one per second. The extra half second ends the wait between
        // two ticks, so the last round is not cut in two.
        QTest::qWait(5500);

        // A round is the datagrams of one tick: they leave together.
        QList<qint64> roundStarts;
        QList<int> roundSizes;
        QSet<QPair<quint16, QString>> ways; // source port, destination
        for (const Capture::Heard &entry : std::as_const(capture.heard)) {
            QCOMPARE(entry.datagram.data(), QByteArray("Lumenrift:Ann's_Mac_2:10.213.7.1"));
            QCOMPARE(entry.datagram.senderAddress().toString(), QStringLiteral("10.213.7.1"));
            QCOMPARE(entry.datagram.destinationPort(), int(presencePort));
            // A set, so later rounds add nothing as long as they use the same ports and
            // destinations. Sockets reopened for each round would show up here as extra ports.
            ways.insert({quint16(entry.datagram.senderPort()),
                         entry.datagram.destinationAddress().toString()});
            // Measured from the start of the current round: after a start at 1000 ms, a datagram
            // at 1004 belongs to it and one at 2001 opens the next.
            if (roundStarts.isEmpty() || entry.atMs - roundStarts.last() > 300) {
                roundStarts.append(entry.atMs);
                roundSizes.append(0);
            }
            ++roundSizes.last();
        }
        // Through the wildcard socket and the address's own, each to both broadcast addresses.
        QCOMPARE(roundSizes, QList<int>(roundSizes.size(), 4));
        const QSet<QString> destinations{"255.255.255.255", "10.213.7.255"};
        // Four different pairs, with two ports and no destination beyond the two known ones, leave
        // one possibility: each port sends to each destination.
        QCOMPARE(ways.size(), 4);
        QSet<quint16> ports;
        for (const auto &[port, destination] : std::as_const(ways)) {
            QVERIFY2(destinations.contains(destination), qPrintable(destination));
            ports.insert(port);
        }
        QCOMPARE(ports.size(), 2);

        // Enough rounds for an average, and a guard for the divisions below, which need more than
        // one.
        QVERIFY(roundStarts.size() >= 4);
        const double spanMs = double(roundStarts.last() - roundStarts.first());
        // Rounds are counted by the gaps between them: six rounds over 5000 ms are five gaps, so 5
        // * 1000 / 5000 = 1.0 per second.
        const double roundsPerSecond = double(roundStarts.size() - 1) * 1000.0 / spanMs;
        qInfo("%d rounds of 4 datagrams, %.0f ms apart on average: %.2f rounds per second",
              int(roundStarts.size()), spanMs / double(roundStarts.size() - 1), roundsPerSecond);
        QVERIFY2(roundsPerSecond >= 0.7 && roundsPerSecond <= 1.4,
                 QByteArray::number(roundsPerSecond));
    }

    // The demonstration: two receivers, and discovery on a third host that also announces.
    void discoverHearsEveryOtherHost()
    {
        const TestNetwork network(3);
        QVERIFY2(network.isUp(), qPrintable(network.error()));
        HostProcess alpha(network, 1, QStringLiteral("alpha"), receive(), _clock);
        HostProcess beta(network, 2, QStringLiteral("beta"), receive(), _clock);
        HostProcess gamma(network, 3, QStringLiteral("gamma"), receive(), _clock);
        // All three must be announcing before discovery starts, or a slow start could pass for a
        // device that is not heard.
        for (HostProcess *receiver : {&alpha, &beta, &gamma}) {
            QVERIFY2(receiver->waitForError("Receiving into"), receiver->errors().constData());
        }

        const qint64 started = _clock.elapsed();
        // Runs on host 3 beside gamma. Gamma's announcements reach it too but come from its own
        // address, so gamma must be missing from the result.
        HostProcess discovery(network, 3, QStringLiteral("gamma"), discover(QStringLiteral("3")),
                              _clock);
        QCOMPARE(discovery.waitForExit(10000), 0);

        QStringList heard;
        for (const HostProcess::Line &line : discovery.lines()) {
            const QJsonObject device = jsonOf(line.text);
            // A "lost" line would fail here: the receivers go on announcing for the whole three
            // seconds.
            QCOMPARE(device.value(QStringLiteral("event")).toString(), QStringLiteral("found"));
            heard.append(device.value(QStringLiteral("name")).toString() + QLatin1Char('|') +
                         device.value(QStringLiteral("address")).toString());
            qInfo("heard %s %lld ms after discover started", qPrintable(heard.last()),
                  line.atMs - started);
        }
        // Which host is heard first is chance, so the lists are compared sorted. A device reported
        // twice would still fail, as an extra entry.
        heard.sort();
        QCOMPARE(heard, (QStringList{"alpha|10.213.7.1", "beta|10.213.7.2"}));
    }

    // One host announcing 300 new names a second must not keep a real receiver off the list.
    void receiverStartedDuringAFloodIsHeard()
    {
        // Host 1 floods, host 2 runs the real receiver and host 3 watches.
        const TestNetwork network(3);
        QVERIFY2(network.isUp(), qPrintable(network.error()));
        HostProcess discovery(network, 3, QStringLiteral("watcher"), discover(QStringLiteral("7")),
                              _clock);
        // The flood lasts only five seconds, so it must not begin before discovery can hear it.
        QVERIFY2(discovery.waitForError("Listening for devices"), discovery.errors().constData());

        NameFlood flood(network, 1, 300, 5);
        QVERIFY(flood.isBound());
        // Counts the flood's "found" lines by their address; each true comparison adds one. At 300
        // names per second, 256 need a little under a second.
        const auto floodNamesHeard = [&] {
            qsizetype heard = 0;
            for (const HostProcess::Line &line : discovery.lines()) {
                const QJsonObject device = jsonOf(line.text);
                heard += device.value(QStringLiteral("event")).toString() == QLatin1String("found") &&
                         device.value(QStringLiteral("address")).toString() == network.address(1);
            }
            return heard;
        };
        // The flood alone fills the whole table first, however long a busy machine takes.
        QTRY_VERIFY_WITH_TIMEOUT(floodNamesHeard() >= 256, 15000);
        // Taken before the process is started, so the delay includes the tool's own start.
        const qint64 started = _clock.elapsed();
        HostProcess receiver(network, 2, QStringLiteral("real one"), receive(), _clock);
        const std::optional<HostProcess::Line> found =
            firstDevice(discovery, QStringLiteral("found"), network.address(2), 5000);
        QVERIFY2(found, discovery.errors().constData());
        qInfo("receiver heard %lld ms after it started, %d flood names sent by then",
              found->atMs - started, flood.sent());
        QCOMPARE(jsonOf(found->text).value(QStringLiteral("name")).toString(),
                 QStringLiteral("real one"));

        // The wait above allows 5 seconds so that a late receiver is reported with its real delay;
        // the requirement itself is 2 seconds.
        QVERIFY2(found->atMs - started <= 2000, QByteArray::number(found->atMs - started));
        // Proves that the receiver was heard during the flood and not in the quiet after it.
        QVERIFY(flood.isRunning());
    }

    // The capture sits on the watching host, so the last datagram's time and that of the "lost"
    // line are taken on the same side and by the same clock.
    void silentHostIsLost()
    {
        const TestNetwork network(2);
        QVERIFY2(network.isUp(), qPrintable(network.error()));
        Capture capture(network, 2, _clock);
        QVERIFY(capture.isBound());
        // The 15 seconds have to cover the waits below: up to 5 for the receiver to be found and 9
        // for it to be lost.
        HostProcess discovery(network, 2, QStringLiteral("watcher"), discover(QStringLiteral("15")),
                              _clock);
        QVERIFY2(discovery.waitForError("Listening for devices"), discovery.errors().constData());
        HostProcess receiver(network, 1, QStringLiteral("leaving"), receive(), _clock);
        // A loss is shown only for a device that was shown as found, so this has to come first.
        QVERIFY(firstDevice(discovery, QStringLiteral("found"), network.address(1), 5000));

        receiver.terminate();
        QCOMPARE(receiver.waitForExit(), 0);
        const std::optional<HostProcess::Line> lost =
            firstDevice(discovery, QStringLiteral("lost"), network.address(1), 9000);
        QVERIFY2(lost, discovery.errors().constData());
        const QList<Capture::Heard> announcements = capture.from(network.address(1));
        QVERIFY(!announcements.isEmpty());
        // Counted from the last datagram and not from terminate, as up to a second of the
        // announcing interval can lie between the two.
        const qint64 delay = lost->atMs - announcements.last().atMs;
        qInfo("lost %lld ms after its last datagram", delay);
        // 3.5 to 4.5 s on an idle machine; loose bounds for a loaded one.
        QVERIFY2(delay >= 3000 && delay <= 6000, QByteArray::number(delay));
        QCOMPARE(jsonOf(lost->text).value(QStringLiteral("name")).toString(),
                 QStringLiteral("leaving"));
    }

    // The road of one file: discovery reports a receiver, and the file goes to that address.
    void fileReachesTheAddressDiscoveryReported()
    {
        // Host 1 receives; host 2 first discovers and then sends.
        const TestNetwork network(2);
        QVERIFY2(network.isUp(), qPrintable(network.error()));
        HostProcess receiver(network, 1, QStringLiteral("keeper"),
                             receive() << "--yes"
                                       << "--json",
                             _clock);
        QVERIFY2(receiver.waitForError("Receiving into"), receiver.errors().constData());

        HostProcess discovery(network, 2, QStringLiteral("giver"), discover(QStringLiteral("3")),
                              _clock);
        const std::optional<HostProcess::Line> found =
            firstDevice(discovery, QStringLiteral("found"), network.address(1), 5000);
        QVERIFY2(found, discovery.errors().constData());
        // The sender gets the address as discovery printed it, not the one the test knows, so a
        // wrong report makes the transfer fail.
        const QString address = jsonOf(found->text).value(QStringLiteral("address")).toString();

        QTemporaryDir source;
        const QString path = source.filePath(QStringLiteral("report.bin"));
        // 3145745 bytes: an odd size, so the last piece is a partial one for any even block size.
        const QByteArray content = randomBytes(3 * 1024 * 1024 + 17);
        QVERIFY(writeFile(path, content));
        HostProcess sender(network, 2, QStringLiteral("giver"),
                           {cli, QStringLiteral("send"), QStringLiteral("--to"), address,
                            QStringLiteral("--json"), path},
                           _clock);
        // A failed transfer may be explained on either side, so the errors of both are shown.
        QVERIFY2(sender.waitForExit(30000) == 0, sender.errors() + receiver.errors());

        const std::optional<HostProcess::Line> stored =
            firstEvent(receiver, QStringLiteral("completed"), 5000);
        QVERIFY2(stored, receiver.errors().constData());
        // In a "completed" line the message is the path of the stored file. Hosts differ in their
        // network but share the file system, so the test can read that file directly.
        const QString storedPath = jsonOf(stored->text).value(QStringLiteral("message")).toString();
        QCOMPARE(sha256Of(storedPath),
                 QCryptographicHash::hash(content, QCryptographicHash::Sha256));
    }

    // Two other hosts answer to the name (and so does this one, which never counts): the tool
    // names both addresses and sends to neither; one of the addresses then reaches its host.
    void nameOfTwoHostsIsRefused()
    {
        // Hosts 1 and 2 are the two candidates; host 3 both sends and runs a receiver of the same
        // name. The names differ in case, "twin" and "Twin", and "TWIN" is asked for, so matching
        // must ignore case.
        const TestNetwork network(3);
        QVERIFY2(network.isUp(), qPrintable(network.error()));
        HostProcess first(network, 1, QStringLiteral("twin"),
                          receive() << "--yes"
                                    << "--json",
                          _clock);
        HostProcess second(network, 2, QStringLiteral("Twin"),
                           receive() << "--yes"
                                     << "--json",
                           _clock);
        HostProcess self(network, 3, QStringLiteral("twin"),
                         receive() << "--yes"
                                   << "--json",
                         _clock);
        // With one of the two not announcing yet, the name could seem to have a single owner and
        // the file would be sent.
        for (HostProcess *receiver : {&first, &second, &self}) {
            QVERIFY2(receiver->waitForError("Receiving into"), receiver->errors().constData());
        }

        QTemporaryDir source;
        const QString path = source.filePath(QStringLiteral("for twin.txt"));
        const QByteArray content = randomBytes(64 * 1024);
        QVERIFY(writeFile(path, content));
        HostProcess byName(
            network, 3, QStringLiteral("twin"),
            {cli, QStringLiteral("send"), QStringLiteral("--to"), QStringLiteral("TWIN"), path},
            _clock);
        QCOMPARE(byName.waitForExit(30000), 2);
        const QRegularExpression listed(
            QStringLiteral("Several devices answer to the name \"TWIN\": (10\\.213\\.7\\.[12]), "
                           "(10\\.213\\.7\\.[12])\\. Give one of these addresses with --to\\.\n"));
        const QRegularExpressionMatch match = listed.match(QString::fromUtf8(byName.errors()));
        QVERIFY2(match.hasMatch(), byName.errors().constData());
        QVERIFY(match.captured(1) != match.captured(2));
        // The tool has already exited, so one look at each receiver is enough to show that no
        // connection was reported.
        for (HostProcess *receiver : {&first, &second, &self}) {
            QVERIFY(!firstEvent(*receiver, QStringLiteral("connecting"), 0));
        }

        // The same file and the same sending host as before; only the address in place of the name
        // makes the difference.
        HostProcess byAddress(
            network, 3, QStringLiteral("twin"),
            {cli, QStringLiteral("send"), QStringLiteral("--to"), network.address(2), path},
            _clock);
        QVERIFY2(byAddress.waitForExit(30000) == 0, byAddress.errors().constData());
        const std::optional<HostProcess::Line> stored =
            firstEvent(second, QStringLiteral("completed"), 5000);
        QVERIFY2(stored, second.errors().constData());
        QCOMPARE(sha256Of(jsonOf(stored->text).value(QStringLiteral("message")).toString()),
                 QCryptographicHash::hash(content, QCryptographicHash::Sha256));
        // Host 1 has still reported no connection, so the file went to the given address alone.
        QVERIFY(!firstEvent(first, QStringLiteral("connecting"), 0));
    }
};

// Provides an application object without a display; the sockets and timers above need its event
// loop.
QTEST_GUILESS_MAIN(TestPresenceNetwork)
#include "tst_presence_network.moc"
