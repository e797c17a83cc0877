#include "cli_context.h"
#include "cli_options.h"
#include "discover_command.h"
#include "receive_command.h"
#include "send_command.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    qSetMessagePattern(QStringLiteral("%{message}"));
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("skimlane-cli"));

    const ParsedArguments parsed = parseArguments(app.arguments().mid(1));
    if (!parsed.options) {
        if (!parsed.error.isEmpty()) {
            printErr(QStringLiteral("skimlane-cli: %1").arg(parsed.error));
        }
        printErr(usageText().trimmed());
        return parsed.error.isEmpty() ? ExitCode::success : ExitCode::usage;
    }
    const CliOptions &options = *parsed.options;
    switch (options.command) {
    case CliOptions::Command::receive:
        return runReceive(options);
    case CliOptions::Command::discover:
        return runDiscover(options);
    case CliOptions::Command::send:
        return runSend(options);
    }
    printErr(QStringLiteral("skimlane-cli: not available yet"));
    return ExitCode::failure;
}
