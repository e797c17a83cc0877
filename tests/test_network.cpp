/*
 * Builds a LAN out of network namespaces by running the ip command, and starts programs inside it.
 * A network is set up wholly in its constructor: build() creates the switch with its bridge, then
 * each host with its adapters, and the first failing command stops the rest and leaves its message
 * in _error, so isUp() comes before any use. HostProcess wraps a command with commandOn() and
 * gathers its output through collect(), while InNamespace moves the calling thread itself into a
 * host.
 */
#include "test_network.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

namespace {

const QString subnet = QStringLiteral("10.213.7.");
// Namespaces of one network are named <prefix>-<host> and <prefix>-sw; the prefix carries
// the owning test process, so that networks of a killed run can be told apart.
const QString namePattern = QStringLiteral("^skt(\\d+)x\\d+-(\\d+|sw)$");

// The second network of process 4711 gets skt4711x2, so its namespaces are skt4711x2-1,
// skt4711x2-2 and skt4711x2-sw. Counting starts at 1, which leaves x0 to the probe in
// unavailableReason().
QString uniquePrefix()
{
    static int networks = 0;
    return QStringLiteral("skt%1x%2").arg(QCoreApplication::applicationPid()).arg(++networks);
}

// Writes error only on failure, and then never as an empty text, so callers can take a non-empty
// error as the sign of failure.
bool runIp(const QStringList &arguments, QString *error = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("ip"), arguments);
    const bool ok = process.waitForFinished(10000) &&
                    process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok && error) {
        *error = QStringLiteral("ip %1: %2")
                     .arg(arguments.join(QLatin1Char(' ')),
                          QString::fromLocal8Bit(process.readAllStandardError()).trimmed());
    }
    return ok;
}

QStringList namespaceNames()
{
    return QDir(QStringLiteral("/run/netns")).entryList(QDir::Files | QDir::System);
}

// Networks whose test process is gone: it was killed before it could tidy up.
void removeAbandonedNetworks()
{
    const QRegularExpression pattern(namePattern);
    for (const QString &name : namespaceNames()) {
        const QRegularExpressionMatch match = pattern.match(name);
        // The first capture is the owner's process id. Networks of this process and of test runs
        // still going on stay, since their /proc entry exists.
        if (match.hasMatch() && !QFile::exists(QStringLiteral("/proc/") + match.captured(1))) {
            runIp({QStringLiteral("netns"), QStringLiteral("delete"), name});
        }
    }
}

QString withoutPrefixLength(const QString &address)
{
    return address.section(QLatin1Char('/'), 0, 0);
}

} // namespace

QString TestNetwork::unavailableReason()
{
    if (::geteuid() != 0) {
        return QStringLiteral("test hosts need root (network namespaces, veth pairs, bridge)");
    }
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("unshare")).isEmpty()) {
        return QStringLiteral("test hosts need the ip and unshare commands");
    }
    // Root inside a user namespace cannot add named namespaces: try once.
    static const QString probeError = [] {
        // Runs once per process; later calls get the stored answer. The name fits namePattern, so
        // a probe left by a killed run is removed like any other network.
        const QString probe = QStringLiteral("skt%1x0-sw").arg(QCoreApplication::applicationPid());
        QString error;
        if (runIp({QStringLiteral("netns"), QStringLiteral("add"), probe}, &error)) {
            runIp({QStringLiteral("netns"), QStringLiteral("delete"), probe});
            return QString();
        }
        return QStringLiteral("cannot create test hosts here (%1)").arg(error);
    }();
    return probeError;
}

TestNetwork::TestNetwork(int count)
{
    for (int host = 1; host <= count; ++host) {
        _hosts.append({{QStringLiteral("eth0"), {subnet + QString::number(host) + "/24"}}});
    }
    build();
}

TestNetwork::TestNetwork(const QList<QList<TestInterface>> &hosts)
    : _hosts(hosts)
{
    build();
}

TestNetwork::~TestNetwork()
{
    // The host namespaces take their veth ends along; the bridge goes with the switch.
    for (const QString &name : std::as_const(_namespaces)) {
        // Calls runIp() directly, because ip() does nothing once an error is set and a half-built
        // network has to be removed too.
        runIp({QStringLiteral("netns"), QStringLiteral("delete"), name});
    }
}

bool TestNetwork::ip(const QStringList &arguments)
{
    // After the first failure no further command runs, so build() needs no checks between its
    // steps and _error keeps the original cause.
    return _error.isEmpty() && runIp(arguments, &_error);
}

void TestNetwork::build()
{
    _error = unavailableReason();
    if (!_error.isEmpty()) {
        return;
    }
    removeAbandonedNetworks();
    _prefix = uniquePrefix();
    const QString sw = _prefix + QStringLiteral("-sw");
    if (ip({"netns", "add", sw})) {
        _namespaces << sw;
    }
    ip({"-n", sw, "link", "add", "br0", "type", "bridge"});
    ip({"-n", sw, "link", "set", "br0", "up"});
    // Counts across all hosts, because the switch ends share one namespace: two hosts with two
    // adapters each use p1 to p4.
    int port = 0;
    for (int host = 1; host <= _hosts.size(); ++host) {
        const QString ns = namespaceOf(host);
        if (ip({"netns", "add", ns})) {
            _namespaces << ns;
        }
        ip({"-n", ns, "link", "set", "lo", "up"});
        for (const TestInterface &adapter : _hosts[host - 1]) {
            // Created inside the switch, its other end moved straight into the host: no
            // name of ours ever appears in the namespace running the tests.
            const QString switchEnd = QStringLiteral("p%1").arg(++port);
            ip({"-n", sw, "link", "add", switchEnd, "type", "veth", "peer", "name", adapter.name,
                "netns", ns});
            ip({"-n", sw, "link", "set", switchEnd, "master", "br0", "up"});
            for (const QString &address : adapter.addresses) {
                ip({"-n", ns, "addr", "add", address, "dev", adapter.name});
            }
            ip({"-n", ns, "link", "set", adapter.name, "up"});
        }
        // Comes after the adapters are up, since the kernel refuses a route through a device that
        // is down.
        if (!_hosts[host - 1].isEmpty()) {
            ip({"-n", ns, "route", "add", "default", "dev", _hosts[host - 1].first().name});
        }
    }
}

QString TestNetwork::namespaceOf(int host) const
{
    return _prefix + QLatin1Char('-') + QString::number(host);
}

QString TestNetwork::address(int host) const
{
    return withoutPrefixLength(_hosts.at(host - 1).first().addresses.first());
}

// The shell receives hostName as $0 and the command as "$@", so neither is parsed as shell code.
// Each stage replaces itself with the next, so signals sent to the started process reach the
// program itself.
QStringList TestNetwork::commandOn(int host, const QString &hostName,
                                   const QStringList &command) const
{
    // A host name of its own needs a UTS namespace; written through /proc because the
    // hostname tool refuses names with spaces or colons.
    return QStringList{"ip",      "netns",
                       "exec",    namespaceOf(host),
                       "unshare", "--uts",
                       "--",      "sh",
                       "-c",      "printf %s \"$0\" > /proc/sys/kernel/hostname && exec \"$@\"",
                       hostName} +
           command;
}

InNamespace::InNamespace(const QString &name)
{
    _home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const int target = ::open(QFile::encodeName(QStringLiteral("/run/netns/") + name).constData(),
                              O_RDONLY | O_CLOEXEC);
    // setns() moves only the calling thread, so the object must be destroyed on the thread that
    // created it. The target descriptor isn't needed once the thread has moved.
    _entered = _home >= 0 && target >= 0 && ::setns(target, CLONE_NEWNET) == 0;
    if (target >= 0) {
        ::close(target);
    }
}

InNamespace::~InNamespace()
{
    if (_entered) {
        ::setns(_home, CLONE_NEWNET);
    }
    if (_home >= 0) {
        ::close(_home);
    }
}

HostProcess::HostProcess(const TestNetwork &network, int host, const QString &hostName,
                         const QStringList &command, const QElapsedTimer &clock)
    : _clock(clock)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), _home.path());
    // Set as well as HOME, because an inherited XDG_CONFIG_HOME would take precedence and let
    // hosts share settings.
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), _home.filePath(QStringLiteral("config")));
    _process.setProcessEnvironment(environment);
    QObject::connect(&_process, &QProcess::readyReadStandardOutput, &_process,
                     [this] { collect(); });
    QObject::connect(&_process, &QProcess::readyReadStandardError, &_process,
                     [this] { collect(); });
    const QStringList line = network.commandOn(host, hostName, command);
    _process.start(line.first(), line.mid(1));
}

HostProcess::~HostProcess()
{
    // Ends the program while all members still exist: output arriving during the wait runs
    // collect(), and its buffers are destroyed before _process.
    if (_process.state() != QProcess::NotRunning) {
        _process.kill();
        _process.waitForFinished(5000);
    }
}

void HostProcess::collect()
{
    _partial += _process.readAllStandardOutput();
    _errors += _process.readAllStandardError();
    qsizetype end = 0;
    // Reading "a\nb" stores the line "a" and keeps "b" in _partial until its newline comes. The
    // time is that of reading, not of writing.
    while ((end = _partial.indexOf('\n')) >= 0) {
        _lines.append({_partial.left(end), _clock.elapsed()});
        _partial.remove(0, end + 1);
    }
}

bool HostProcess::waitForError(const QByteArray &text, int timeoutMs)
{
    // _errors is never emptied, so text that came before the call counts too.
    return QTest::qWaitFor(
        [&] {
            collect();
            return _errors.contains(text);
        },
        timeoutMs);
}

int HostProcess::waitForExit(int timeoutMs)
{
    const bool ended =
        QTest::qWaitFor([&] { return _process.state() == QProcess::NotRunning; }, timeoutMs);
    // Picks up output that was still unread when the program ended.
    collect();
    return ended && _process.exitStatus() == QProcess::NormalExit ? _process.exitCode() : -1;
}

void HostProcess::terminate()
{
    // Only asks the program to end; waitForExit() then tells how it went, with -1 if the signal
    // killed it.
    _process.terminate();
}
