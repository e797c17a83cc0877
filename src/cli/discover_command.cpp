#include "discover_command.h"

#include "cli_context.h"
#include "cli_language.h"
#include "engine_environment.h"
#include "event_output.h"
#include "localization.h"
#include "peer_listing.h"
#include "termination_signals.h"
#include "transfer_service.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

int runDiscover(const CliOptions &options)
{
    const AppLanguage language = cliLanguage(options);
    const TransferServiceConfig config = engineConfigFromEnvironment();
    TransferService service(config);
    PeerListing listing(OwnAddresses::of(service));
    QObject::connect(
        &service, &TransferService::transferEvents, &service, [&](const TransferEvent &event) {
            if (listing.isNews(event)) {
                printOut(options.json ? deviceJsonLine(event)
                                      : eventReadableLine(event, language).toLocal8Bit());
            }
        });
    service.startDiscovery();
    if (!service.isDiscoveryRunning()) {
        // Why exactly is the engine's console line (--verbose).
        printErr(
            AppTranslations::tr(language, QStringLiteral("cli_discovery_failed"),
                                {{QStringLiteral("port"), QString::number(config.discoveryPort)}}));
        return ExitCode::failure;
    }
    // Caught before the line that tells a script it may interrupt.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, qApp,
                     [] { QCoreApplication::exit(ExitCode::interrupted); });
    printErr(AppTranslations::tr(language, QStringLiteral("cli_listening_devices"),
                                 {{QStringLiteral("seconds"), QString::number(options.seconds)}}));
    // A timer counts in int milliseconds: about 24 days at most.
    const double milliseconds =
        std::min(options.seconds * 1000.0, double(std::numeric_limits<int>::max()));
    // Precise: a coarse timer may end the run up to 5 % early.
    QTimer::singleShot(std::chrono::milliseconds(std::llround(milliseconds)), Qt::PreciseTimer,
                       qApp, [] { QCoreApplication::exit(ExitCode::success); });
    return QCoreApplication::exec();
}
