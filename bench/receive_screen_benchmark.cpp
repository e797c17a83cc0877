// Receives a large file on loopback with the Receive screen open (offscreen) and measures how
// late the window's event loop runs meanwhile, and the transfer's speed beside that of
// `skimlane-cli receive` for the same file; then a folder of FILES files of 4 kB, with the
// lateness and the files per second. Run it through bench/receive_screen_benchmark.sh, which
// puts it in a private network namespace.
//   receive_screen_benchmark [ROUNDS] [MIB] [FILES]      MIB or FILES 0 leaves that part out
#include "lateness_probe.h"
#include "preferences.h"
#include "receive_screen_page.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cstdio>

namespace {

// Starts from this process's own environment and replaces the two ports. The transfer port comes
// from the caller, because both ends must agree on it; the discovery port is picked afresh on each
// call.
QProcessEnvironment cliEnvironment(quint16 port)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("SKIMLANE_TRANSFER_PORT"), QString::number(port));
    environment.insert(QStringLiteral("SKIMLANE_DISCOVERY_PORT"), QString::number(freeUdpPort()));
    return environment;
}

// Runs the event loop until done() holds after one of the signals, or the time is up.
// (QTest::qWaitFor would sleep between turns and block the very loop being measured.)
template<typename... Signals>
bool runUntil(const std::function<bool()> &done, int timeoutMs, Signals... triggers)
{
    // The loop is also the context object of the connections and of the timer below, so they end
    // with it and cannot call check after its captured references are gone.
    QEventLoop loop;
    const auto check = [&] {
        if (done()) {
            loop.quit();
        }
    };
    (QObject::connect(triggers.first, triggers.second, &loop, check), ...);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    // Tested before entering the loop because the signals may already have been emitted; waiting
    // for another would then last until the timeout.
    if (!done()) {
        loop.exec();
    }
    // Asked again because the loop ends in the same way on success and on timeout. done() is
    // therefore called several times and must give a steady answer once it holds.
    return done();
}

// Seconds from the start of `skimlane-cli send` until it exits with done() holding (or -1).
template<typename Sender, typename Signal>
double timedSend(const QString &file, quint16 port, const std::function<bool()> &done,
                 Sender *notifier, Signal signal)
{
    QProcess sender;
    sender.setProcessEnvironment(cliEnvironment(port));
    // Nothing here reads the sender's output, so it goes to the null device instead of collecting
    // in a pipe.
    sender.setStandardOutputFile(QProcess::nullDevice());
    sender.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer clock;
    // Started before the process, so the launch of the tool is part of the measured seconds in
    // both kinds of round.
    clock.start();
    sender.start(QStringLiteral(SKIMLANE_CLI), {QStringLiteral("send"), QStringLiteral("--to"),
                                                QStringLiteral("127.0.0.1"), file});
    // The receiving side may finish before or after the sender exits. Both conditions are needed,
    // and each has a signal that triggers a new check. The limit is ten minutes.
    const bool finished =
        runUntil([&] { return done() && sender.state() == QProcess::NotRunning; }, 600'000,
                 std::pair(&sender, &QProcess::finished), std::pair(notifier, signal));
    const double seconds = clock.nsecsElapsed() / 1e9;
    // The exit code counts only when the wait succeeded. A caller recognises failure by a negative
    // value, which no measured time can be.
    return finished && sender.exitCode() == 0 ? seconds : -1.0;
}

// One transfer into the Receive screen; the probe runs for its whole length.
double screenRound(ReceiveScreenPage &screen, LatenessProbe &probe, const QString &file)
{
    // Comes before the wait because completed looks at the current phase alone: a Completed left
    // over from the previous round would otherwise count for this one.
    screen.state->receiveMore();
    probe.start();
    const auto completed = [&] {
        return screen.state->phase() == Transfer::RunPhase::Completed;
    };
    const double seconds = timedSend(file, screen.config.transferPort, completed, screen.state,
                                     &ReceiveScreenState::viewChanged);
    probe.stop();
    // The view's message serves here as the path of the received file. Removing it keeps large
    // payloads from piling up over the rounds.
    QFile::remove(screen.state->view().message);
    return seconds;
}

// FILES files of 4 kB under folder, a hundred to a subfolder.
void makeFolder(const QString &folder, int files)
{
    // File 250 becomes d2/f50 with seed 251. The seed changes with each file, and 10000 files fill
    // d0 to d99.
    for (int i = 0; i < files; ++i) {
        const QString sub = QStringLiteral("%1/d%2").arg(folder).arg(i / 100);
        QDir().mkpath(sub);
        writeRandomFile(QStringLiteral("%1/f%2").arg(sub).arg(i % 100), 4096,
                        static_cast<quint32>(i + 1));
    }
}

// One folder into the Receive screen, until it shows all of it received.
double folderRound(ReceiveScreenPage &screen, LatenessProbe &probe, const QString &folder,
                   int files)
{
    screen.state->receiveMore();
    probe.start();
    const auto completed = [&] {
        // The phase alone is not enough for a folder: the view must also list as many batch files
        // as were created.
        return screen.state->phase() == Transfer::RunPhase::Completed &&
               screen.state->view().batchFiles.size() == files;
    };
    const double seconds = timedSend(folder, screen.config.transferPort, completed, screen.state,
                                     &ReceiveScreenState::viewChanged);
    probe.stop();
    // The received copy is found by the last component of the sent folder's path. It is removed so
    // that the next round does not meet the files of this one.
    QDir(screen.receivedFolder() + QLatin1Char('/') + QFileInfo(folder).fileName())
        .removeRecursively();
    return seconds;
}

// One transfer into `skimlane-cli receive --yes`.
double cliRound(const QString &file, const QString &folder)
{
    // A new port for each round, passed to the receiver here and to the sender through timedSend,
    // so the two find each other and stay apart from the screen's transfers.
    const quint16 port = freeTcpPort();
    QProcess receiver;
    receiver.setProcessEnvironment(cliEnvironment(port));
    receiver.setStandardErrorFile(QProcess::nullDevice());
    receiver.start(QStringLiteral(SKIMLANE_CLI),
                   {QStringLiteral("receive"), QStringLiteral("--yes"), QStringLiteral("--dir"),
                    folder, QStringLiteral("--json")});
    QByteArray output;
    // Reading drains the process's output, so the pieces are gathered in output. A word split
    // between two reads is still found, and text that arrived during an earlier check is not lost.
    const auto saw = [&](const char *text) {
        output += receiver.readAllStandardOutput();
        return output.contains(text);
    };
    // The sender must not start before the receiver has reported that it listens. On the early
    // return the QProcess destructor kills a receiver that is still running.
    if (!runUntil([&] { return saw("serverStarted"); }, 10'000,
                  std::pair(&receiver, &QProcess::readyReadStandardOutput))) {
        return -1.0;
    }
    // The receiver is the notifier here: its next piece of output triggers the check, as
    // viewChanged does for the screen.
    const double seconds = timedSend(
        file, port, [&] { return saw("\"completed\""); }, &receiver,
        &QProcess::readyReadStandardOutput);
    receiver.terminate();
    // The folder is deleted after this wait, so that the receiver is not still writing into it.
    receiver.waitForFinished();
    QDir(folder).removeRecursively();
    return seconds;
}

} // namespace

int main(int argc, char *argv[])
{
    // Must be set before the application object is constructed, since Qt chooses its platform
    // plugin there.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    // An argument left out takes the default given here; text that is not a number converts to 0.
    const int rounds = arguments.value(1, QStringLiteral("3")).toInt();
    const qint64 mib = arguments.value(2, QStringLiteral("1024")).toLongLong();
    const int files = arguments.value(3, QStringLiteral("10000")).toInt();

    ReceiveScreenPage screen;
    if (!screen.isReady()) {
        std::fprintf(stderr, "benchmark: the Receive screen did not open\n");
        return 1;
    }
    // Transfers are accepted without anybody answering a request, which this unattended run could
    // not do.
    screen.engine->setAlwaysAccept(true);
    screen.grab();
    LatenessProbe probe;
    if (mib > 0) {
        const QString file = screen.homePath(QStringLiteral("payload.bin"));
        writeRandomFile(file, mib * 1024 * 1024);
        const QString cliFolder = screen.homePath(QStringLiteral("cli"));
        double bestScreen = 1e9;
        double bestCli = 1e9;
        double worstLateness = 0.0;
        double worstP99 = 0.0;
        std::printf("round  screen s  cli s  loop worst ms  loop p99 ms  ticks\n");
        for (int round = 1; round <= rounds; ++round) {
            const double screenSeconds = screenRound(screen, probe, file);
            // Read before the next start() clears the samples. A quantile of 1.0 is cut back to
            // the last sorted sample, the maximum; with 400 ticks, 0.99 takes index 396.
            const double worst = probe.quantile(1.0);
            const double p99 = probe.quantile(0.99);
            const double cliSeconds = cliRound(file, cliFolder);
            if (screenSeconds < 0 || cliSeconds < 0) {
                std::fprintf(stderr, "benchmark: a transfer failed\n");
                return 1;
            }
            std::printf("%5d  %8.3f  %5.3f  %13.2f  %11.2f  %5lld\n", round, screenSeconds,
                        cliSeconds, worst, p99, static_cast<long long>(probe.samplesMs.size()));
            bestScreen = std::min(bestScreen, screenSeconds);
            bestCli = std::min(bestCli, cliSeconds);
            worstLateness = std::max(worstLateness, worst);
            // This is the highest of the rounds' own p99 values, not the p99 of all their samples
            // together, so one bad round is not averaged away.
            worstP99 = std::max(worstP99, p99);
        }
        QFile::remove(file);
        // Converts binary to decimal units: 1024 MiB are about 1073.7 MB, so a best time of 2 s
        // prints as 537 MB/s.
        const double megabytes = mib * 1024.0 * 1024.0 / 1e6;
        std::printf("\n%lld MiB, best of %d rounds\n", static_cast<long long>(mib), rounds);
        // The size cancels out of the ratio, leaving the tool's time over the screen's: 1.9 s
        // against 2.0 s gives 0.95, and a value below 1 means that the screen was slower.
        std::printf("Receive screen: %.0f MB/s   skimlane-cli receive: %.0f MB/s   ratio %.2f\n",
                    megabytes / bestScreen, megabytes / bestCli, bestCli / bestScreen);
        std::printf("event loop lateness over all rounds: worst %.2f ms, p99 %.2f ms "
                    "(targets: worst < 16 ms, ratio >= 0.9)\n\n",
                    worstLateness, worstP99);
    }
    if (files > 0) {
        const QString folder = screen.homePath(QStringLiteral("notes"));
        makeFolder(folder, files);
        double best = 1e9;
        double worstLateness = 0.0;
        double worstP99 = 0.0;
        std::printf("round  folder s  files/s  loop worst ms  loop p99 ms  ticks\n");
        for (int round = 1; round <= rounds; ++round) {
            // A failed round ends the run before its lateness is read, so the best time below
            // never takes in the -1 that marks a failure.
            const double seconds = folderRound(screen, probe, folder, files);
            if (seconds < 0) {
                std::fprintf(stderr, "benchmark: the folder's transfer failed\n");
                return 1;
            }
            const double worst = probe.quantile(1.0);
            const double p99 = probe.quantile(0.99);
            std::printf("%5d  %8.3f  %7.0f  %13.2f  %11.2f  %5lld\n", round, seconds,
                        files / seconds, worst, p99,
                        static_cast<long long>(probe.samplesMs.size()));
            best = std::min(best, seconds);
            worstLateness = std::max(worstLateness, worst);
            worstP99 = std::max(worstP99, p99);
        }
        std::printf("\n%d files of 4 kB, best of %d rounds: %.2f s, %.0f files/s\n", files,
                    rounds, best, files / best);
        std::printf("event loop lateness over all rounds: worst %.2f ms, p99 %.2f ms "
                    "(target: worst < 50 ms)\n",
                    worstLateness, worstP99);
    }
    return 0;
}
