// The window while the network is busy: many devices announcing themselves (the Send screen
// lists them), a flood of forged announcements while a real receiver starts (how soon the
// screen lists it, and whether it stays), and a run of many files to two receivers (the Send screen lists the files). It
// measures the event loop's lateness, the memory the window grows by and the list rows it
// creates. Test hosts carry everything (network namespaces on a private bridge), so it needs
// root; run it through bench/device_list_benchmark.sh.
//   device_list_benchmark [ROUNDS] [SECONDS] [FILES] [FILE_SECONDS]   (SECONDS 0: files only)
// It runs itself again on the test hosts: as the announcing host ("announce ...") and as the
// window ("window ..."), each a fresh process so that one run's memory never counts in another.
#include "lateness_probe.h"
#include "presence_datagram.h"
#include "send_screen_state.h"
#include "test_network.h"
#include "window_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QPointer>
#include <QProcess>
#include <QQmlExpression>
#include <QQuickItem>
#include <QTimer>
#include <QUdpSocket>
#include <QUrl>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int announcingAddresses = 256;
// The flood: forged source addresses, names each goes through, announcements a second.
constexpr int floodAddresses = 500;
constexpr int floodNames = 20;
constexpr int floodPerSecond = 2000;
// A run is stopped once the window holds this much: the figure is then "more than".
constexpr qint64 residentLimitKiB = 1536 * 1024;

QString announcingAddress(int index)
{
    return QStringLiteral("10.214.%1.%2").arg(index / 250).arg(index % 250 + 1);
}

qint64 residentKiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return 0;
}

// ---- The announcing host: presence datagrams from every one of its extra addresses.

enum class Announcing { steady, changing, flood };

int announce(quint16 port, int perSecond, Announcing kind, int seconds)
{
    const int addresses = kind == Announcing::flood ? floodAddresses : announcingAddresses;
    std::vector<std::unique_ptr<QUdpSocket>> sockets;
    for (int i = 0; i < addresses; ++i) {
        auto socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(QHostAddress(announcingAddress(i)), 0)) {
            std::fprintf(stderr, "announce: cannot bind %s\n", qPrintable(announcingAddress(i)));
            return 1;
        }
        sockets.push_back(std::move(socket));
    }
    QElapsedTimer clock;
    clock.start();
    qint64 sent = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    // Spread evenly over each second, as unsynchronised devices are.
    QObject::connect(&tick, &QTimer::timeout, &tick, [&] {
        const qint64 due = clock.elapsed() * perSecond / 1000;
        for (; sent < due; ++sent) {
            const int device = static_cast<int>(sent % addresses);
            QString name;
            switch (kind) {
            case Announcing::steady:
                name = QStringLiteral("device %1").arg(device);
                break;
            case Announcing::changing:
                name = QStringLiteral("device %1 name %2").arg(device).arg(sent);
                break;
            case Announcing::flood:
                name = QStringLiteral("forged %1").arg(sent / addresses % floodNames);
                break;
            }
            sockets[device]->writeDatagram(
                Presence::buildDatagram(Presence::announcedName(name), announcingAddress(device)),
                QHostAddress(QHostAddress::Broadcast), port);
        }
        if (clock.elapsed() >= seconds * 1000LL) {
            QCoreApplication::quit();
        }
    });
    tick.start(10);
    return QCoreApplication::exec();
}

// ---- The window.

// Counts the rows the page's lists create, by the row's QML type: a Repeater's items and the
// delegates an item view (ListView) makes in its content item. Lists that a Loader makes later
// are found when it loads; a view's rows that exist when it is found count as created with it.
class RowCounter : public QObject {
    Q_OBJECT

public:
    void watch(QQuickItem *root)
    {
        _root = root;
        rescan();
    }
    qint64 created(const QString &type) const { return _created.value(type); }

private Q_SLOTS:
    void onItemAdded(int, QQuickItem *item) { count(item); }
    void onLoaded()
    {
        // Many Loaders may load in one go: one walk for them all.
        if (!_rescanDue) {
            _rescanDue = true;
            QTimer::singleShot(0, this, &RowCounter::rescan);
        }
    }

private:
    void rescan()
    {
        _rescanDue = false;
        if (!_root) {
            return;
        }
        for (QQuickItem *item : _root->findChildren<QQuickItem *>()) {
            if (_watched.contains(item)) {
                continue;
            }
            _watched.insert(item);
            connect(item, &QObject::destroyed, this, [this, item] { _watched.remove(item); });
            if (item->inherits("QQuickRepeater")) {
                connect(item, SIGNAL(itemAdded(int, QQuickItem *)), this,
                        SLOT(onItemAdded(int, QQuickItem *)));
            } else if (item->inherits("QQuickLoader")) {
                connect(item, SIGNAL(loaded()), this, SLOT(onLoaded()));
            } else if (item->inherits("QQuickItemView")) {
                if (auto *content = item->property("contentItem").value<QQuickItem *>()) {
                    connect(content, &QQuickItem::childrenChanged, this,
                            [this, content] { lookAt(content); });
                    connect(content, &QObject::destroyed, this,
                            [this, content] { _viewRows.remove(content); });
                    lookAt(content);
                }
            }
        }
    }
    // The view's rows not there at the last look are new; one that went is forgotten, so that
    // a new row at its address counts.
    void lookAt(QQuickItem *content)
    {
        QSet<QQuickItem *> &known = _viewRows[content];
        const QList<QQuickItem *> rows = content->childItems();
        for (QQuickItem *row : rows) {
            if (!known.contains(row)) {
                count(row);
            }
        }
        known = QSet<QQuickItem *>(rows.begin(), rows.end());
    }
    void count(QQuickItem *item)
    {
        // QML types are named "<File>_QMLTYPE_<n>".
        ++_created[QString::fromLatin1(item->metaObject()->className()).section(u'_', 0, 0)];
    }

    QPointer<QQuickItem> _root;
    bool _rescanDue = false;
    QSet<QObject *> _watched;
    // Each watched view's content item and the rows it held at the last look.
    QHash<QObject *, QSet<QQuickItem *>> _viewRows;
    QHash<QString, qint64> _created;
};

SendScreenState *pushSendScreen(const WindowFixture &window, QQuickItem **page)
{
    const auto items = window.window->findChildren<QQuickItem *>();
    const auto stack = std::find_if(items.begin(), items.end(), [](QQuickItem *item) {
        return item->inherits("QQuickStackView");
    });
    if (stack == items.end()) {
        return nullptr;
    }
    QQmlExpression push(qmlContext(*stack), *stack,
                        QStringLiteral("push(\"qrc:/Skimlane/Send/SendScreen.qml\")"));
    *page = qvariant_cast<QQuickItem *>(push.evaluate());
    return *page ? (*page)->property("screenState").value<SendScreenState *>() : nullptr;
}

// Runs the event loop until done() holds, the time is up or the window holds too much; the
// probe and the memory figures cover that stretch.
struct Stretch {
    double seconds = 0;
    qint64 startKiB = 0;
    qint64 peakKiB = 0;
    bool overLimit = false;
};
Stretch measure(LatenessProbe &probe, int seconds, const std::function<bool()> &done)
{
    Stretch stretch;
    stretch.startKiB = stretch.peakKiB = residentKiB(QCoreApplication::applicationPid());
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &loop, [&] {
        stretch.peakKiB =
            std::max(stretch.peakKiB, residentKiB(QCoreApplication::applicationPid()));
        stretch.overLimit = stretch.peakKiB > residentLimitKiB;
        // Where it stands, for the runner, which stops a window that stops answering.
        std::fprintf(stderr, "at %.1f s: %lld MiB, worst lateness so far %.1f ms\n",
                     clock.elapsed() / 1000.0, stretch.peakKiB / 1024, probe.quantile(1.0));
        if (stretch.overLimit || done() || clock.elapsed() >= seconds * 1000LL) {
            loop.quit();
        }
    });
    sample.start(250);
    probe.start();
    loop.exec();
    probe.stop();
    stretch.seconds = clock.elapsed() / 1000.0;
    return stretch;
}

void printStretch(const Stretch &stretch, const LatenessProbe &probe)
{
    std::printf("%5.1f s  RSS %5lld MiB +%5lld MiB%s  lateness worst %8.1f ms  p99 %7.1f ms",
                stretch.seconds, stretch.startKiB / 1024,
                (stretch.peakKiB - stretch.startKiB) / 1024,
                stretch.overLimit ? " (stopped: over 1.5 GiB)" : "", probe.quantile(1.0),
                probe.quantile(0.99));
}

// Programs started on other test hosts, ended with the measurement.
class HostPrograms {
public:
    HostPrograms() = default;
    HostPrograms(const HostPrograms &) = delete;
    HostPrograms &operator=(const HostPrograms &) = delete;
    ~HostPrograms()
    {
        for (const auto &process : _processes) {
            process->terminate();
            process->waitForFinished(3000);
        }
    }

    void start(const QString &host, const QStringList &command,
               const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(environment);
        process->setStandardOutputFile(QProcess::nullDevice());
        process->setStandardErrorFile(QProcess::nullDevice());
        process->start(QStringLiteral("ip"), QStringList{"netns", "exec", host} + command);
        _processes.push_back(std::move(process));
    }

private:
    std::vector<std::unique_ptr<QProcess>> _processes;
};

// `skimlane-cli receive --yes` on a test host, on the window's ports, with a home of its own.
void startCliReceiver(HostPrograms &programs, const WindowFixture &window, const QString &host,
                      const QString &homeName, const QString &cli)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString home = window.homePath(homeName);
    QDir().mkpath(home);
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("SKIMLANE_TRANSFER_PORT"),
                       QString::number(window.config.transferPort));
    environment.insert(QStringLiteral("SKIMLANE_DISCOVERY_PORT"),
                       QString::number(window.config.discoveryPort));
    programs.start(host,
                   {cli, QStringLiteral("receive"), QStringLiteral("--yes"),
                    QStringLiteral("--dir"), home + QStringLiteral("/received")},
                   environment);
}

// Devices announcing themselves on a host of their own; the Send screen open or not.
int windowWithDevices(bool changingNames, bool sendScreen, const QString &announcer, int seconds)
{
    WindowFixture window;
    QQuickItem *page = nullptr;
    SendScreenState *state = sendScreen ? pushSendScreen(window, &page) : nullptr;
    if (!window.window || (sendScreen && !state)) {
        std::fprintf(stderr, "benchmark: the window did not open\n");
        return 1;
    }
    RowCounter rows;
    if (page) {
        rows.watch(page);
    }
    QTest::qWait(1000); // the push settles
    HostPrograms programs;
    const int perSecond = changingNames ? 1000 : announcingAddresses;
    programs.start(announcer,
                   {QCoreApplication::applicationFilePath(), QStringLiteral("announce"),
                    QString::number(window.config.discoveryPort), QString::number(perSecond),
                    changingNames ? QStringLiteral("changing") : QStringLiteral("steady"),
                    QString::number(seconds + 2)});
    LatenessProbe probe;
    const Stretch stretch = measure(probe, seconds, [] { return false; });
    std::printf("%-8s %-11s %4d/s  ", changingNames ? "changing" : "steady",
                sendScreen ? "Send screen" : "Home only", perSecond);
    printStretch(stretch, probe);
    if (state) {
        std::printf("  listed %3lld  device rows created %lld",
                    static_cast<long long>(state->deviceList().devices().size()),
                    static_cast<long long>(rows.created(QStringLiteral("DeviceRow"))));
    }
    std::printf("\n");
    return 0;
}

// The Send screen during a flood of forged announcements; a real receiver starts on another
// host after 3 s: how long until it is listed, whether it stays, and what the window pays.
int windowDuringFlood(const QString &announcer, const QString &receiverHost,
                      const QString &receiverAddress, const QString &cli, int seconds)
{
    WindowFixture window;
    QQuickItem *page = nullptr;
    SendScreenState *state = pushSendScreen(window, &page);
    if (!window.window || !state) {
        std::fprintf(stderr, "benchmark: the window did not open\n");
        return 1;
    }
    RowCounter rows;
    rows.watch(page);
    QTest::qWait(1000); // the push settles
    HostPrograms programs;
    programs.start(announcer,
                   {QCoreApplication::applicationFilePath(), QStringLiteral("announce"),
                    QString::number(window.config.discoveryPort), QString::number(floodPerSecond),
                    QStringLiteral("flood"), QString::number(seconds + 5)});
    const auto listed = [&] {
        const auto devices = state->deviceList().devices();
        return std::any_of(devices.begin(), devices.end(), [&](const auto &device) {
            return device.ip == receiverAddress;
        });
    };
    QElapsedTimer clock;
    clock.start();
    qint64 listedAtMs = -1;
    bool leftAfterListing = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &watch, [&] {
        if (listed()) {
            if (listedAtMs < 0) {
                listedAtMs = clock.elapsed();
            }
        } else if (listedAtMs >= 0) {
            leftAfterListing = true;
        }
    });
    QTimer::singleShot(3000, &watch, [&] {
        startCliReceiver(programs, window, receiverHost, QStringLiteral("receiver"), cli);
        clock.restart();
        watch.start(20);
    });
    LatenessProbe probe;
    const Stretch stretch = measure(probe, seconds, [] { return false; });
    std::printf("flood    Send screen %4d/s  ", floodPerSecond);
    printStretch(stretch, probe);
    std::printf("  real receiver listed %s%s  listed %3lld  device rows created %lld\n",
                listedAtMs < 0 ? "never"
                               : qPrintable(QStringLiteral("after %1 s").arg(
                                     listedAtMs / 1000.0, 0, 'f', 2)),
                leftAfterListing ? ", then left the list" : ", and stayed",
                static_cast<long long>(state->deviceList().devices().size()),
                static_cast<long long>(rows.created(QStringLiteral("DeviceRow"))));
    return 0;
}

// A batch of files chosen on the Send screen and sent to two `skimlane-cli receive --yes`
// hosts; with the screen closed, the same run from the screen's state alone, for comparison.
int windowSendingFiles(int fileCount, bool screenOpen, const QStringList &receiverHosts,
                       const QStringList &receiverAddresses, const QString &cli, int seconds)
{
    WindowFixture window;
    QQuickItem *page = nullptr;
    std::unique_ptr<SendScreenState> ownState;
    SendScreenState *state = nullptr;
    if (screenOpen) {
        state = pushSendScreen(window, &page);
    } else if (window.window) {
        ownState = std::make_unique<SendScreenState>(*window.context);
        ownState->start();
        state = ownState.get();
    }
    if (!state) {
        std::fprintf(stderr, "benchmark: the Send screen did not open\n");
        return 1;
    }
    HostPrograms programs;
    for (int i = 0; i < receiverHosts.size(); ++i) {
        startCliReceiver(programs, window, receiverHosts[i], QStringLiteral("receiver%1").arg(i),
                         cli);
    }
    const bool heard = QTest::qWaitFor(
        [&] {
            int found = 0;
            for (const auto &device : state->deviceList().devices()) {
                found += receiverAddresses.contains(device.ip) ? 1 : 0;
            }
            return found == receiverAddresses.size();
        },
        15000);
    if (!heard) {
        std::fprintf(stderr, "benchmark: the receivers were not heard\n");
        return 1;
    }
    if (!state->allDevicesSelected()) {
        state->toggleSelectAll();
    }

    const QString folder = window.homePath(QStringLiteral("batch"));
    QDir().mkpath(folder);
    QList<QUrl> urls;
    const QByteArray content(4096, 'x');
    for (int i = 0; i < fileCount; ++i) {
        const QString path =
            QStringLiteral("%1/file-%2.bin").arg(folder).arg(i, 5, 10, QLatin1Char('0'));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size()) {
            std::fprintf(stderr, "benchmark: cannot write %s\n", qPrintable(path));
            return 1;
        }
        urls.append(QUrl::fromLocalFile(path));
    }
    RowCounter rows;
    if (page) {
        rows.watch(page);
    }
    LatenessProbe probe;
    state->addDroppedUrls(urls);
    const Stretch choosing = measure(probe, 5, [] { return false; });
    const qint64 rowsOnChoice = rows.created(QStringLiteral("SendFileRow"));
    const double choosingWorst = probe.quantile(1.0);

    qint64 deliveries = 0;
    const QObject counting; // goes before deliveries does
    QObject::connect(window.engine.get(), &TransferService::transferEvents, &counting,
                     [&](const TransferEvent &event) {
                         if (event.direction == TransferDirection::send &&
                             event.status == TransferStatus::completed) {
                             ++deliveries;
                         }
                     });
    state->startTransfer();
    const Stretch run = measure(probe, seconds, [&] { return !state->isTransferring(); });
    const bool finished = !state->isTransferring();
    if (!finished) {
        state->cancelTransfer();
    }
    std::printf("%s\n", screenOpen ? "Send screen" : "screen closed (its state alone)");
    std::printf("%d files chosen: %lld file rows created, %.1f s, worst lateness %.1f ms, "
                "+%lld MiB\n",
                fileCount, static_cast<long long>(rowsOnChoice), choosing.seconds, choosingWorst,
                (choosing.peakKiB - choosing.startKiB) / 1024);
    std::printf(
        "run to %lld receivers (%s): %lld of %lld deliveries, %lld file rows created "
        "(%.2f per delivery)\n",
        static_cast<long long>(receiverAddresses.size()),
        finished ? "finished" : "stopped at the time limit", static_cast<long long>(deliveries),
        static_cast<long long>(fileCount) * receiverAddresses.size(),
        static_cast<long long>(rows.created(QStringLiteral("SendFileRow")) - rowsOnChoice),
        deliveries > 0 ? double(rows.created(QStringLiteral("SendFileRow")) - rowsOnChoice) /
                             double(deliveries)
                       : 0.0);
    printStretch(run, probe);
    std::printf("\n");
    return 0;
}

// ---- The runner: builds the test hosts and starts each measurement as a process of its own.

// Runs the command, stopping it when it holds more than the limit or runs past the time.
void runMeasurement(const QString &label, const QStringList &command, int timeLimitSeconds)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(command.first(), command.mid(1));
    QByteArray lastState;
    QString stopped;
    QElapsedTimer clock;
    clock.start();
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop, [&] {
        std::fputs(process.readAllStandardOutput().constData(), stdout);
        std::fflush(stdout);
    });
    QObject::connect(&process, &QProcess::readyReadStandardError, &loop, [&] {
        for (const QByteArray &line : process.readAllStandardError().split('\n')) {
            // The window's own console lines are not figures.
            if (line.startsWith("at ")) {
                lastState = line;
            } else if (line.startsWith("benchmark:")) {
                std::fprintf(stderr, "%s\n", line.constData());
            }
        }
    });
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &loop, [&] {
        // The window may be too busy to stop itself: the limits are kept from here.
        if (const qint64 kib = residentKiB(process.processId()); kib > residentLimitKiB) {
            stopped = QStringLiteral("stopped at %1 MiB after %2 s")
                          .arg(kib / 1024)
                          .arg(clock.elapsed() / 1000.0, 0, 'f', 1);
        } else if (clock.elapsed() > timeLimitSeconds * 1000LL) {
            stopped = QStringLiteral("stopped after %1 s").arg(clock.elapsed() / 1000);
        }
        if (!stopped.isEmpty()) {
            process.kill();
        }
    });
    watch.start(100);
    loop.exec();
    if (!stopped.isEmpty()) {
        std::printf("%s  %s; its last report: %s\n", qPrintable(label), qPrintable(stopped),
                    lastState.isEmpty() ? "none" : lastState.constData());
    }
}

int runAll(int rounds, int seconds, int files, int fileSeconds)
{
    if (const QString reason = TestNetwork::unavailableReason(); !reason.isEmpty()) {
        std::fprintf(stderr, "benchmark: %s\n", qPrintable(reason));
        return 1;
    }
    QStringList announcing{QStringLiteral("10.213.7.1/24")};
    for (int i = 0; i < floodAddresses; ++i) {
        announcing.append(announcingAddress(i) + QStringLiteral("/16"));
    }
    // 1 announces from 256 addresses, 2 and 3 receive files, 4 is the window.
    const TestNetwork network({{{QStringLiteral("eth0"), announcing}},
                               {{QStringLiteral("eth0"), {QStringLiteral("10.213.7.2/24")}}},
                               {{QStringLiteral("eth0"), {QStringLiteral("10.213.7.3/24")}}},
                               {{QStringLiteral("eth0"), {QStringLiteral("10.213.7.4/24")}}}});
    if (!network.isUp()) {
        std::fprintf(stderr, "benchmark: %s\n", qPrintable(network.error()));
        return 1;
    }
    const QString self = QCoreApplication::applicationFilePath();
    const auto onWindowHost = [&](const QStringList &arguments) {
        return network.commandOn(4, QStringLiteral("bench-window"), QStringList{self} + arguments);
    };
    std::printf("%d devices on a test host, %d s a run; RSS: at the start + growth to the peak\n"
                "flood: %d forged addresses, %d names each, %d a second; a real receiver "
                "starts after 3 s\n",
                announcingAddresses, seconds, floodAddresses, floodNames, floodPerSecond);
    // Runs of 0 s measure the files alone.
    for (int round = 1; seconds > 0 && round <= rounds; ++round) {
        for (const QString &names : {QStringLiteral("steady"), QStringLiteral("changing")}) {
            for (const QString &screen : {QStringLiteral("home"), QStringLiteral("send")}) {
                runMeasurement(
                    QStringLiteral("%1 %2").arg(names, -8).arg(screen == QLatin1String("send")
                                                                   ? QStringLiteral("Send screen")
                                                                   : QStringLiteral("Home only")),
                    onWindowHost({QStringLiteral("window"), QStringLiteral("devices"), names,
                                  screen, network.namespaceOf(1), QString::number(seconds)}),
                    seconds + 60);
            }
        }
    }
    for (int round = 1; seconds > 0 && round <= rounds; ++round) {
        runMeasurement(QStringLiteral("flood    Send screen"),
                       onWindowHost({QStringLiteral("window"), QStringLiteral("flood"),
                                     network.namespaceOf(1), network.namespaceOf(2),
                                     QStringLiteral(SKIMLANE_CLI), QString::number(seconds)}),
                       seconds + 60);
    }
    if (files <= 0) {
        return 0;
    }
    std::printf("\n%d files on the Send screen, a run to 2 receivers of at most %d s\n", files,
                fileSeconds);
    for (int round = 1; round <= rounds; ++round) {
        for (const QString &screen : {QStringLiteral("open"), QStringLiteral("closed")}) {
            runMeasurement(QStringLiteral("files, screen %1").arg(screen),
                           onWindowHost({QStringLiteral("window"), QStringLiteral("files"),
                                         QString::number(files), screen, network.namespaceOf(2),
                                         network.namespaceOf(3), QStringLiteral(SKIMLANE_CLI),
                                         QString::number(fileSeconds)}),
                           fileSeconds + 120);
        }
    }
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    const QString role = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (role == QLatin1String("announce") && argc == 6) {
        QCoreApplication app(argc, argv);
        const QByteArray kind(argv[4]);
        return announce(QString::fromLocal8Bit(argv[2]).toUShort(), std::atoi(argv[3]),
                        kind == "flood"      ? Announcing::flood
                        : kind == "changing" ? Announcing::changing
                                             : Announcing::steady,
                        std::atoi(argv[5]));
    }
    if (role == QLatin1String("window")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        const QStringList arguments = QCoreApplication::arguments();
        if (arguments.value(2) == QLatin1String("devices") && arguments.size() == 7) {
            return windowWithDevices(arguments[3] == QLatin1String("changing"),
                                     arguments[4] == QLatin1String("send"), arguments[5],
                                     arguments[6].toInt());
        }
        if (arguments.value(2) == QLatin1String("flood") && arguments.size() == 7) {
            return windowDuringFlood(arguments[3], arguments[4], QStringLiteral("10.213.7.2"),
                                     arguments[5], arguments[6].toInt());
        }
        if (arguments.value(2) == QLatin1String("files") && arguments.size() == 9) {
            return windowSendingFiles(arguments[3].toInt(), arguments[4] == QLatin1String("open"),
                                      {arguments[5], arguments[6]},
                                      {QStringLiteral("10.213.7.2"), QStringLiteral("10.213.7.3")},
                                      arguments[7], arguments[8].toInt());
        }
        std::fprintf(stderr, "benchmark: unknown window run\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    return runAll(arguments.value(1, QStringLiteral("3")).toInt(),
                  arguments.value(2, QStringLiteral("20")).toInt(),
                  arguments.value(3, QStringLiteral("2000")).toInt(),
                  arguments.value(4, QStringLiteral("60")).toInt());
}

#include "device_list_benchmark.moc"
