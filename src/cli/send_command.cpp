/*
 * Sends files and folders to one or more targets and turns the result into an exit code. runSend
 * first checks the paths, then resolves the targets, and only then builds a SendRunPrinter, which
 * owns the run and listens to its signals. The run starts from the event loop, and each event is
 * printed as it arrives while a progress line is kept below. The printer ends the loop when the
 * run finishes; a signal cancels the run, with a timer as the last resort.
 */
#include "send_command.h"

#include "cli_context.h"
#include "cli_language.h"
#include "control_characters.h"
#include "engine_environment.h"
#include "error_handler.h"
#include "event_output.h"
#include "folder_walk.h"
#include "localization.h"
#include "progress_line.h"
#include "send_run.h"
#include "sendable_file.h"
#include "send_targets.h"
#include "target_resolver.h"
#include "termination_signals.h"
#include "transfer_service.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <chrono>
#include <optional>

using namespace std::chrono_literals;

namespace {

// After Ctrl-C, how long the cancelled sends may take to report before the tool leaves anyway
// (a receiver still asking its user notices the cancel only once the user answers).
constexpr auto cancelGrace = 3s;

// Every FILE must be a readable file or folder before anything is sent; a folder counts as its
// files.
std::optional<QList<SendFile>> checkFiles(const QStringList &paths, AppLanguage language)
{
    // Collects the files of all paths in command line order, with a folder replaced by the files
    // found in it.
    QList<SendFile> files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        TranslationParams params{{QStringLiteral("file"), path}};
        QString reason;
        QString problem;
        // Both none and notLocal leave problem empty, so such a path goes on to the folder and
        // file branches below.
        switch (sendRefusal(path, &reason)) {
        case SendRefusal::none:
        case SendRefusal::notLocal:
            break;
        case SendRefusal::missing:
            problem = QStringLiteral("cli_file_missing");
            break;
        case SendRefusal::special:
            problem = QStringLiteral("cli_file_special");
            break;
        case SendRefusal::unreadable:
            problem = QStringLiteral("cli_file_unreadable");
            // Only the text for unreadable paths takes a reason, so the parameter is added just
            // here.
            params.append({QStringLiteral("reason"), reason});
            break;
        }
        if (problem.isEmpty() && info.isDir()) {
            FolderWalk walk = walkFolder(path);
            if (!walk.skipped.isEmpty()) {
                // Said, and the rest is sent.
                printErr(QStringLiteral("skimlane-cli: %1")
                             .arg(AppTranslations::tr(
                                 language, QStringLiteral("cli_entries_left_out"),
                                 {{QStringLiteral("file"), path},
                                  {QStringLiteral("count"), QString::number(walk.skipped.size())},
                                  {QStringLiteral("names"),
                                   ControlCharacters::escaped(walk.skipped.join(
                                       QStringLiteral(", ")))}})));
            }
            // A folder that yields no file counts as an error, even when entries were skipped and
            // already reported above.
            if (walk.files.isEmpty()) {
                problem = QStringLiteral("cli_folder_empty");
            }
            files.append(std::move(walk.files));
        } else if (problem.isEmpty()) {
            // Made absolute, so the entry no longer depends on the current directory.
            files.append(SendFile::at(info.absoluteFilePath()));
        }
        if (!problem.isEmpty()) {
            printErr(QStringLiteral("skimlane-cli: %1")
                         .arg(AppTranslations::tr(language, problem, params)));
            // The first bad path ends the check, and later ones are not reported. The caller
            // returns before a service exists, so nothing has been sent.
            return std::nullopt;
        }
    }
    return files;
}

// Prints a run as it goes: every event of its files, a progress line, and the failures and the
// outcome at the end.
class SendRunPrinter : public QObject {
public:
    // The run is created from the member _targets, not from the parameter, which has been moved
    // from by then. This relies on _targets being declared before _run, as members are initialised
    // in order of declaration.
    SendRunPrinter(TransferService &service, AppLanguage language, bool json,
                   const QList<SendFile> &files, QList<SendTarget> targets)
        : _language(language)
        , _json(json)
        , _targets(std::move(targets))
        , _run(SendRun::create(service, files, _targets))
    {
        // Connected in the constructor, before anyone can call start(), so the first signals are
        // not lost.
        connect(_run.get(), &SendRun::fileStarting, this, &SendRunPrinter::onFileStarting);
        connect(_run.get(), &SendRun::fileEvent, this, &SendRunPrinter::onFileEvent);
        connect(_run.get(), &SendRun::finished, this, &SendRunPrinter::onFinished);
    }

    bool isCancelled() const { return _run->isCancelled(); }
    void cancel() { _run->cancel(); }
    void start() { _run->start(); }

private:
    QString tr(const QString &key, const TranslationParams &params = {}) const
    {
        return AppTranslations::tr(_language, key, params);
    }

    void onFileStarting() { _line.show(_run->progress().progressLine(_language)); }

    void onFileEvent(int receiver, int file, const TransferEvent &event)
    {
        // The event and the progress line may share a terminal, so the line is removed before
        // printing and drawn again afterwards with the new figures.
        _line.clear();
        printOut(_json ? eventJsonLine(event) : eventReadableLine(event, _language).toLocal8Bit());
        if (event.status == TransferStatus::error) {
            // Kept for the end, where onFinished() lists the failures together after the last
            // event.
            _failures.append(failureSentence(receiver, file, event.message));
        }
        _line.show(_run->progress().progressLine(_language));
    }

    void onFinished(bool allSent)
    {
        _line.clear();
        // Tested before allSent, so a cancelled run always reports the cancel and exits as
        // interrupted, whatever had been sent by then.
        if (_run->isCancelled()) {
            printErr(tr(QStringLiteral("transfer_canceled")));
            QCoreApplication::exit(ExitCode::interrupted);
            return;
        }
        if (allSent) {
            printErr(tr(QStringLiteral("all_files_sent"),
                        {{QStringLiteral("count"), QString::number(_run->files().size())}}));
            QCoreApplication::exit(ExitCode::success);
            return;
        }
        // Failure texts may carry what a receiver sent.
        for (const QString &failure : std::as_const(_failures)) {
            printErr(ControlCharacters::escaped(failure));
        }
        QCoreApplication::exit(ExitCode::failure);
    }

    QString failureSentence(int receiver, int file, const QString &message) const
    {
        // Both numbers are indexes: file into the run's own list, receiver into the same target
        // list the run was created with. Reordering either list would put a failure under the
        // wrong name.
        const QString &fileName = _run->files()[file].name;
        // Without a message from the engine, a general sentence naming the file stands in.
        const QString reason = message.isEmpty() ? tr(QStringLiteral("send_failed_for"),
                                                      {{QStringLiteral("file"), fileName}})
                                                 : getCleanErrorMessage(_language, message);
        // All three values go into one arg() call, which replaces the markers in a single pass, so
        // a file named "%3.txt" is left as it is. A result starts like "Ann laptop, report.pdf: ".
        return QStringLiteral("%1, %2: %3")
            .arg(_targets[receiver].name, fileName,
                 tr(QStringLiteral("error_message"), {{QStringLiteral("message"), reason}}));
    }

    const AppLanguage _language;
    const bool _json;
    const QList<SendTarget> _targets;
    const std::shared_ptr<SendRun> _run;
    ProgressLine _line;
    QStringList _failures;
};

} // namespace

int runSend(const CliOptions &options)
{
    const AppLanguage language = cliLanguage(options);
    // Done before the service is created, so a mistyped path fails without any search for the
    // targets.
    const std::optional<QList<SendFile>> files = checkFiles(options.files, language);
    if (!files) {
        return ExitCode::failure;
    }
    TransferService service(engineConfigFromEnvironment());
    configureEngine(service, options);
    const TargetResolution resolution = resolveTargets(service, options.targets, language);
    if (!resolution.error.isEmpty()) {
        printErr(QStringLiteral("skimlane-cli: %1").arg(resolution.error));
        // An ambiguous target is a matter of what was typed, so it answers the usage code; other
        // resolution errors count as failures.
        return resolution.ambiguous ? ExitCode::usage : ExitCode::failure;
    }
    // Lives on the stack until exec() returns, which is why the lambdas below may hold it by
    // reference.
    SendRunPrinter run(service, language, options.json, *files, resolution.targets);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, qApp, [&run] {
        if (run.isCancelled()) {
            // Asked twice: leave without waiting for the receivers.
            QCoreApplication::exit(ExitCode::interrupted);
            return;
        }
        // Normally the run then finishes and onFinished() ends the loop. The timer only matters
        // when that takes longer than cancelGrace, and it gives the same exit code.
        run.cancel();
        QTimer::singleShot(cancelGrace, qApp,
                           [] { QCoreApplication::exit(ExitCode::interrupted); });
    });
    // Started from the event loop, so that even an instant end reaches exec().
    QTimer::singleShot(0, qApp, [&run] { run.start(); });
    // The code comes from whichever exit() call ends the loop: the finished run, a second signal
    // or the timer after a cancel.
    return QCoreApplication::exec();
}
