/*
 * Runs the receiving side: picks and checks the target folder, connects output, prompts and
 * signals, starts the server and stays in the event loop until a signal ends it. Events go to
 * standard output, while questions and notices go to standard error, so a script can read the
 * events alone. Without --yes, RequestPrompter turns each request into a question and the next
 * line of standard input into its answer. Everything is connected before the server starts, so no
 * early event or request is missed.
 */
#include "receive_command.h"

#include "cli_context.h"
#include "cli_language.h"
#include "engine_environment.h"
#include "engine_preferences.h"
#include "error_handler.h"
#include "event_output.h"
#include "incoming_request.h"
#include "localization.h"
#include "preferences.h"
#include "received_file.h"
#include "shown_text.h"
#include "stdin_lines.h"
#include "termination_signals.h"
#include "transfer_service.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>

#include <stdexcept>

namespace {

// Whatever is not clearly a yes refuses: " Yes " accepts, while an empty line or "yep" does not.
bool isYes(const QString &line)
{
    const QString answer = line.trimmed().toLower();
    return answer == QLatin1String("y") || answer == QLatin1String("yes");
}

// Puts each connection request to the person at the terminal, one at a time.
class RequestPrompter : public QObject {
public:
    RequestPrompter(AppLanguage language, QObject *parent)
        : QObject(parent)
        , _language(language)
    {
        // A line typed while no request is open has no effect, since answer() then finds _asked
        // empty.
        connect(&_input, &StdinLines::lineRead, this, [this](const QString &line) {
            answer(isYes(line));
        });
        // Nobody is left to answer.
        connect(&_input, &StdinLines::ended, this, [this] { answer(false); });
    }

    // Names who asks, from which address, and how many files, as the window's dialog does.
    void ask(IncomingRequest *request)
    {
        // Input that has already ended can bring no further line, so the request is refused at
        // once and no question is printed.
        if (_input.atEnd()) {
            request->answer(false);
            return;
        }
        const RequestEvents::Request &facts = request->facts();
        printErr(AppTranslations::tr(
                     _language, QStringLiteral("receive_request_message"),
                     {{QStringLiteral("sender"), ShownText::boundedName(facts.senderName)}}) +
                 QStringLiteral(" (") +
                 ShownText::requestDetails(_language, facts.senderAddress,
                                           facts.batch.batchCount) +
                 QStringLiteral(") [y/N]"));
        // Only one request is held, and the next typed line belongs to it.
        _asked = request;
        // Gone unanswered: a line typed for it must not answer the next one.
        connect(request, &IncomingRequest::ended, this, [this] {
            _asked = nullptr;
            printErr(AppTranslations::tr(_language, QStringLiteral("connection_request_expired")));
        });
    }

private:
    void answer(bool accept)
    {
        // _asked is emptied before the request is answered, so a second line or the end of input
        // cannot answer it again. It is also null when the request was destroyed meanwhile.
        if (const QPointer<IncomingRequest> request = std::exchange(_asked, nullptr)) {
            // Must come before the answer: if answering makes the request report its end, the
            // notice about an expired request would otherwise be printed for one just answered.
            disconnect(request, nullptr, this, nullptr);
            request->answer(accept);
        }
    }

    const AppLanguage _language;
    StdinLines _input;
    QPointer<IncomingRequest> _asked;
};

} // namespace

int runReceive(const CliOptions &options)
{
    const AppLanguage language = cliLanguage(options);
    const TransferServiceConfig config = engineConfigFromEnvironment();
    TransferService service(config);
    configureEngine(service, options);
    QString directory;
    try {
        // Both ways of finding the folder stay inside the try, since reading the preferences can
        // throw. A relative --dir counts from the current directory: Inbox, given in /home/u,
        // becomes /home/u/Inbox.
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
    // The stored folder is checked and not created, and a problem is told now instead of with the
    // first incoming file.
    if (options.directory.isEmpty()) {
        if (const QString problem = ReceivedFile::creationProblem(directory); !problem.isEmpty()) {
            printErr(getCleanErrorMessage(language, problem));
            return ExitCode::failure;
        }
    }

    // Declared after the service and so destroyed before it. It has no parent, because it lives on
    // the stack.
    RequestPrompter prompter(language, nullptr);
    QObject::connect(
        &service, &TransferService::transferEvents, &service, [&](const TransferEvent &event) {
            if (event.direction == TransferDirection::receive) {
                printOut(options.json ? eventJsonLine(event)
                                      : eventReadableLine(event, language).toLocal8Bit());
            }
        });
    // With --yes the prompter is never connected to requestAsked, so no question is printed.
    if (!options.acceptAll) {
        QObject::connect(&service, &TransferService::requestAsked, &prompter,
                         &RequestPrompter::ask);
    }
    // Caught before anything tells a script that the receiver runs.
    TerminationSignals termination;
    // A signal is the normal way to stop a receiver, so it counts as success here, unlike in
    // discover and send.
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
    // Returns the code given to exit(). The lambdas above hold references to locals of this
    // function, which stay alive until the loop ends.
    return QCoreApplication::exec();
}
