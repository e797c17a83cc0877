#include "receive_command.h"

#include "cli_context.h"
#include "cli_language.h"
#include "engine_preferences.h"
#include "error_handler.h"
#include "event_output.h"
#include "localization.h"
#include "preferences.h"
#include "received_file.h"
#include "request_event.h"
#include "shown_text.h"
#include "stdin_lines.h"
#include "termination_signals.h"
#include "transfer_service.h"

#include <QCoreApplication>
#include <QDir>

#include <stdexcept>

namespace {

bool isYes(const QString &line)
{
    const QString answer = line.trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

// Puts each connection request to the person at the terminal, one at a time.
class RequestPrompter : public QObject {
public:
    RequestPrompter(TransferService &service, AppLanguage language, QObject *parent)
        : QObject(parent)
        , _service(service)
        , _language(language)
    {
        connect(&_input, &StdinLines::lineRead, this, [this](const QString &line) {
            if (std::exchange(_waiting, false)) {
                _service.respondToHandshake(isYes(line));
            }
        });
        connect(&_input, &StdinLines::ended, this, [this] {
            // Nobody is left to answer.
            if (std::exchange(_waiting, false)) {
                _service.respondToHandshake(false);
            }
        });
    }

    // Names who asks, from which address, and how many files, as the window's dialog does.
    void ask(const TransferEvent &request)
    {
        if (_input.atEnd()) {
            _service.respondToHandshake(false);
            return;
        }
        printErr(AppTranslations::tr(
                     _language, QStringLiteral("receive_request_message"),
                     {{QStringLiteral("sender"), ShownText::boundedName(request.fileName)}}) +
                 QStringLiteral(" (") +
                 ShownText::requestDetails(_language, request.senderAddress, request.batchCount) +
                 QStringLiteral(") [y/N]"));
        _waiting = true;
    }

    // The request went away unanswered: a line typed for it must not answer the next one.
    void forget()
    {
        if (std::exchange(_waiting, false)) {
            printErr(AppTranslations::tr(_language, QStringLiteral("connection_request_expired")));
        }
    }

private:
    TransferService &_service;
    const AppLanguage _language;
    StdinLines _input;
    bool _waiting = false;
};

} // namespace

int runReceive(const CliOptions &options)
{
    const AppLanguage language = cliLanguage(options);
    const TransferServiceConfig config = cliEngineConfig(options);
    TransferService service(config);
    configureEngine(service, options);
    QString directory;
    try {
        directory = options.directory.isEmpty()
                        ? EnginePreferences::receivedFolder(*Preferences::open())
                        : QDir(options.directory).absolutePath();
    } catch (const std::exception &error) {
        printErr(getCleanErrorMessage(language, QString::fromLocal8Bit(error.what())));
        return ExitCode::failure;
    }
    // A folder named here is made when missing; one chosen in the window never is.
    if (!options.directory.isEmpty() && !QDir().mkpath(directory)) {
        printErr(AppTranslations::tr(language, QStringLiteral("cli_cannot_create_folder"),
                                     {{QStringLiteral("folder"), directory}}));
        return ExitCode::failure;
    }
    if (options.directory.isEmpty()) {
        if (const QString problem = ReceivedFile::creationProblem(directory); !problem.isEmpty()) {
            printErr(getCleanErrorMessage(language, problem));
            return ExitCode::failure;
        }
    }

    RequestPrompter prompter(service, language, nullptr);
    QObject::connect(
        &service, &TransferService::transferEvents, &service, [&](const TransferEvent &event) {
            if (event.direction != TransferDirection::receive) {
                return;
            }
            printOut(options.json ? eventJsonLine(event)
                                  : eventReadableLine(event, language).toLocal8Bit());
            if (event.status != TransferStatus::connecting || options.acceptAll) {
                return;
            }
            const std::optional<RequestEvents::Request> request = RequestEvents::decode(event);
            if (request && request->kind == RequestEvents::Kind::asked) {
                prompter.ask(event);
            } else if (request && request->kind == RequestEvents::Kind::ended) {
                prompter.forget();
            }
        });
    // Caught before anything tells a script that the receiver runs.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, qApp,
                     [] { QCoreApplication::exit(ExitCode::success); });
    if (!service.startServer(directory)) {
        // Why exactly is the engine's console line (--verbose).
        printErr(
            AppTranslations::tr(language, QStringLiteral("cli_server_failed"),
                                {{QStringLiteral("port"), QString::number(config.transferPort)}}));
        return ExitCode::failure;
    }
    printErr(AppTranslations::tr(language, QStringLiteral("cli_receiving_into"),
                                 {{QStringLiteral("folder"), directory}}));
    return QCoreApplication::exec();
}
