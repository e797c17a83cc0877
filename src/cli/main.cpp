#include "cli_context.h"
#include "cli_language.h"
#include "cli_options.h"
#include "console_lines.h"
#include "discover_command.h"
#include "help_text.h"
#include "history_command.h"
#include "receive_command.h"
#include "send_command.h"

#include <QCoreApplication>

int main(int argc, char *argv[])
{
    qSetMessagePattern(QStringLiteral("%{message}"));
    // Qt's own Unix event loop rather than GLib's: nothing here needs GLib, and its loop makes a
    // system call to wake itself for every posted event and every socket watch changed, which
    // each file of a folder pays many times over. Chosen for this process only.
    const bool chooseLoop = !qEnvironmentVariableIsSet("QT_NO_GLIB");
    if (chooseLoop) {
        qputenv("QT_NO_GLIB", "1");
    }
    QCoreApplication app(argc, argv);
    if (chooseLoop) {
        qunsetenv("QT_NO_GLIB");
    }
    QCoreApplication::setApplicationName(QStringLiteral("skimlane-cli"));

    const ParsedArguments parsed = parseArguments(app.arguments().mid(1));
    if (!parsed.options) {
        CliOptions languageOnly;
        languageOnly.language = parsed.language;
        const AppLanguage language = cliLanguage(languageOnly);
        printErr(QStringLiteral("skimlane-cli: %1")
                     .arg(AppTranslations::tr(language, parsed.error->key, parsed.error->params)));
        printErr(usageText(language).trimmed());
        return ExitCode::usage;
    }
    const CliOptions &options = *parsed.options;
    keepEngineConsoleLines(options.verbose);
    switch (options.command) {
    case CliOptions::Command::receive:
        return runReceive(options);
    case CliOptions::Command::discover:
        return runDiscover(options);
    case CliOptions::Command::send:
        return runSend(options);
    case CliOptions::Command::history:
        return runHistory(options);
    case CliOptions::Command::help:
        printOut(helpText(cliLanguage(options), options.helpTopic).trimmed().toLocal8Bit());
        return ExitCode::success;
    case CliOptions::Command::version:
        printOut(versionLine().toLocal8Bit());
        return ExitCode::success;
    }
    return ExitCode::failure;
}
