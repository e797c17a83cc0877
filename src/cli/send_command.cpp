#include "send_command.h"

#include "cli_context.h"
#include "cli_language.h"
#include "control_characters.h"
#include "error_handler.h"
#include "event_output.h"
#include "localization.h"
#include "progress_line.h"
#include "send_run_progress.h"
#include "send_targets.h"
#include "target_resolver.h"
#include "termination_signals.h"
#include "transfer_service.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QCoroTimer>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <chrono>
#include <coroutine>
#include <map>
#include <optional>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr auto pauseBetweenFiles = 250ms;
// After Ctrl-C, how long the cancelled sends may take to report before the tool leaves anyway
// (a receiver still asking its user notices the cancel only once the user answers).
constexpr auto cancelGrace = 3s;

struct SourceFile {
    QString path;
    QString name;
    qint64 size = 0;
};

// Every FILE must be a readable file before anything is sent.
std::optional<QList<SourceFile>> checkFiles(const QStringList &paths)
{
    QList<SourceFile> files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        QString problem;
        QFile file(path);
        if (!info.exists()) {
            problem = QStringLiteral("no such file");
        } else if (info.isDir()) {
            problem = QStringLiteral("is a folder, not a file");
        } else if (!file.open(QIODevice::ReadOnly)) {
            problem = QStringLiteral("cannot be read (%1)").arg(file.errorString());
        }
        if (!problem.isEmpty()) {
            printErr(QStringLiteral("skimlane-cli: %1: %2").arg(path, problem));
            return std::nullopt;
        }
        files.append({info.absoluteFilePath(), info.fileName(), info.size()});
    }
    return files;
}

QString batchIdFor(int receiver)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return QStringLiteral("%1-%2").arg(micros.count()).arg(receiver);
}

// The outcome of one file's send: answered once, by its completed or error event, to the one
// task waiting for it.
class FileOutcome {
public:
    FileOutcome() = default;
    FileOutcome(const FileOutcome &) = delete;
    FileOutcome &operator=(const FileOutcome &) = delete;

    // co_await outcome.sent(): true once the file is completed, false on its error.
    auto sent()
    {
        struct Awaiter {
            FileOutcome *outcome;
            bool await_ready() const noexcept { return outcome->_sent.has_value(); }
            void await_suspend(std::coroutine_handle<> waiting) noexcept
            {
                outcome->_waiting = waiting;
            }
            bool await_resume() const noexcept { return outcome->_sent.value_or(false); }
        };
        return Awaiter{this};
    }

    void answer(bool sent)
    {
        if (_sent) {
            return;
        }
        _sent = sent;
        if (const auto waiting = std::exchange(_waiting, nullptr)) {
            waiting.resume();
        }
    }

private:
    std::optional<bool> _sent;
    std::coroutine_handle<> _waiting;
};

QStringList namesOf(const QList<SendTarget> &targets)
{
    QStringList names;
    for (const SendTarget &target : targets) {
        names.append(target.name);
    }
    return names;
}

QList<qint64> sizesOf(const QList<SourceFile> &files)
{
    QList<qint64> sizes;
    for (const SourceFile &file : files) {
        sizes.append(file.size);
    }
    return sizes;
}

// One run: a task per receiver, all at once; each sends the files in order and stops at its
// first failure.
class SendRun {
public:
    SendRun(TransferService &service, AppLanguage language, bool json, QList<SourceFile> files,
            QList<SendTarget> targets)
        : _service(service)
        , _language(language)
        , _json(json)
        , _files(std::move(files))
        , _targets(std::move(targets))
        , _progress(sizesOf(_files), namesOf(_targets))
    {
        QObject::connect(&_service, &TransferService::transferEvents, &_service,
                         [this](const TransferEvent &event) { onEvent(event); });
    }

    bool isCancelled() const { return _cancelled; }

    void cancel()
    {
        _cancelled = true;
        _service.cancelTransfer();
    }

    QCoro::Task<int> run()
    {
        std::vector<QCoro::Task<bool>> tasks;
        for (int receiver = 0; receiver < _targets.size(); ++receiver) {
            tasks.push_back(sendToReceiver(receiver));
        }
        bool allSent = true;
        for (QCoro::Task<bool> &task : tasks) {
            allSent = co_await task && allSent;
        }
        _line.clear();
        if (_cancelled) {
            printErr(tr(QStringLiteral("transfer_canceled")));
            co_return ExitCode::interrupted;
        }
        if (allSent) {
            printErr(tr(QStringLiteral("all_files_sent"),
                        {{QStringLiteral("count"), QString::number(_files.size())}}));
            co_return ExitCode::success;
        }
        // Failure texts may carry what a receiver sent.
        for (const QString &failure : std::as_const(_failures)) {
            printErr(ControlCharacters::escaped(failure));
        }
        co_return ExitCode::failure;
    }

private:
    QString tr(const QString &key, const TranslationParams &params = {}) const
    {
        return AppTranslations::tr(_language, key, params);
    }

    QCoro::Task<bool> sendToReceiver(int receiver)
    {
        const QString batchId = batchIdFor(receiver);
        _receiverByBatch[batchId] = receiver;
        const int count = static_cast<int>(_files.size());
        for (int file = 0; file < count; ++file) {
            if (_cancelled) {
                co_return false;
            }
            _progress.startFile(receiver, file);
            _line.show(_progress.progressLine(_language));
            FileOutcome outcome;
            _outcomes[SendRunProgress::transferKey(receiver, file)] = &outcome;
            _service.sendFile(_files[file].path, _targets[receiver].address, count, batchId,
                              file + 1);
            if (!co_await outcome.sent()) {
                co_return false;
            }
            if (file + 1 < count) {
                co_await QCoro::sleepFor(pauseBetweenFiles);
            }
        }
        co_return true;
    }

    void onEvent(const TransferEvent &event)
    {
        const auto batch = _receiverByBatch.find(event.batchId);
        const int file = event.currentIndex - 1;
        if (event.direction != TransferDirection::send || batch == _receiverByBatch.end() ||
            file < 0 || file >= _files.size()) {
            return;
        }
        const int receiver = batch->second;
        _line.clear();
        printOut(_json ? eventJsonLine(event) : eventReadableLine(event, _language).toLocal8Bit());
        _progress.apply(receiver, file, event);
        if (event.status == TransferStatus::error) {
            _failures.append(failureSentence(receiver, file, event.message));
        }
        _line.show(_progress.progressLine(_language));

        if (event.status == TransferStatus::completed || event.status == TransferStatus::error) {
            const auto outcome = _outcomes.find(SendRunProgress::transferKey(receiver, file));
            if (outcome != _outcomes.end()) {
                FileOutcome *const waiting = outcome->second;
                _outcomes.erase(outcome);
                // Last: the receiver's task resumes right here.
                waiting->answer(event.status == TransferStatus::completed);
            }
        }
    }

    QString failureSentence(int receiver, int file, const QString &message) const
    {
        const QString &fileName = _files[file].name;
        const QString reason = message.isEmpty() ? tr(QStringLiteral("send_failed_for"),
                                                      {{QStringLiteral("file"), fileName}})
                                                 : getCleanErrorMessage(_language, message);
        return QStringLiteral("%1, %2: %3")
            .arg(_targets[receiver].name, fileName,
                 tr(QStringLiteral("error_message"), {{QStringLiteral("message"), reason}}));
    }

    TransferService &_service;
    const AppLanguage _language;
    const bool _json;
    const QList<SourceFile> _files;
    const QList<SendTarget> _targets;
    SendRunProgress _progress;
    ProgressLine _line;
    std::map<QString, int> _receiverByBatch;
    // The file each receiver's task waits for, by transfer key.
    std::map<QString, FileOutcome *> _outcomes;
    QStringList _failures;
    bool _cancelled = false;
};

} // namespace

int runSend(const CliOptions &options)
{
    const AppLanguage language = cliLanguage(options);
    const std::optional<QList<SourceFile>> files = checkFiles(options.files);
    if (!files) {
        return ExitCode::failure;
    }
    TransferService service(cliEngineConfig(options));
    const TargetResolution resolution = resolveTargets(service, options.targets);
    if (!resolution.error.isEmpty()) {
        printErr(QStringLiteral("skimlane-cli: %1").arg(resolution.error));
        return ExitCode::failure;
    }
    SendRun run(service, language, options.json, *files, resolution.targets);
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, qApp, [&run] {
        if (run.isCancelled()) {
            // Asked twice: leave without waiting for the receivers.
            QCoreApplication::exit(ExitCode::interrupted);
            return;
        }
        run.cancel();
        QTimer::singleShot(cancelGrace, qApp,
                           [] { QCoreApplication::exit(ExitCode::interrupted); });
    });
    // Started from the event loop, so that even an instant end reaches exec().
    QTimer::singleShot(0, qApp, [&run] {
        QCoro::connect(run.run(), qApp, [](int code) { QCoreApplication::exit(code); });
    });
    return QCoreApplication::exec();
}
