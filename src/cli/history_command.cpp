/*
 * Prints stored transfers and requests, one line per entry, as JSON or as readable text.
 * runHistory opens the store at the configured path, reports the problems it lists on standard
 * error, then writes the rows to standard output. No transfer service is started and no event loop
 * runs.
 */
#include "history_command.h"

#include "cli_context.h"
#include "cli_language.h"
#include "control_characters.h"
#include "engine_environment.h"
#include "formatters.h"
#include "history_text.h"
#include "transfer_store.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace {

// The time is converted to UTC and keeps its milliseconds, so rows compare the same whatever the
// machine's time zone.
QByteArray jsonLine(const HistoryEntry &entry)
{
    const QJsonObject object{
        {QStringLiteral("id"), entry.id},
        {QStringLiteral("time"), entry.time.toUTC().toString(Qt::ISODateWithMs)},
        {QStringLiteral("direction"), HistoryNames::direction(entry.direction)},
        {QStringLiteral("result"), HistoryNames::result(entry.result)},
        {QStringLiteral("error"), entry.error},
        {QStringLiteral("peerName"), entry.peerName},
        {QStringLiteral("peerAddress"), entry.peerAddress},
        {QStringLiteral("batchId"), entry.batchId},
        {QStringLiteral("fileName"), entry.fileName},
        {QStringLiteral("path"), entry.path},
        {QStringLiteral("size"), entry.size},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString readableLine(const HistoryEntry &entry, AppLanguage language)
{
    // Requests have a wording of their own and skip the file parts below.
    if (entry.isRequest()) {
        return HistoryText::requestLine(language, entry);
    }
    QStringList parts{HistoryText::time(entry.time), HistoryText::batchLine(language, entry)};
    // Name and size go together: without a name the size is left out too.
    if (!entry.fileName.isEmpty()) {
        parts << ControlCharacters::escaped(entry.fileName) << formatBytes(entry.size);
    }
    parts << HistoryText::result(language, entry);
    if (!entry.path.isEmpty()) {
        parts << ControlCharacters::escaped(entry.path);
    }
    return parts.join(QStringLiteral(" · "));
}

} // namespace

int runHistory(const CliOptions &options)
{
    const AppLanguage language = cliLanguage(options);
    TransferStore store(engineConfigFromEnvironment().storeFile);
    // A problem is told but does not stop the listing or change the exit code.
    for (const StoreProblem &problem : store.problems()) {
        printErr(problem.detail);
    }
    for (const HistoryEntry &entry : store.history(options.limit)) {
        printOut(options.json ? jsonLine(entry) : readableLine(entry, language).toLocal8Bit());
    }
    return ExitCode::success;
}
