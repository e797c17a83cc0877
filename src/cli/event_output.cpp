/*
 * Turns a TransferEvent into one line of output: a compact JSON object with the full event, a
 * smaller one for devices, or a sentence for people. The JSON forms pass names and messages on as
 * they are, leaving any escaping to the JSON writer. The readable form formats numbers, translates
 * known messages and escapes foreign text. No state is kept between calls.
 */
#include "event_output.h"

#include "control_characters.h"
#include "error_handler.h"
#include "formatters.h"
#include "localization.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray eventJsonLine(const TransferEvent &event)
{
    // QJsonObject keeps its keys sorted, so the printed order is alphabetical and not the order
    // written here.
    const QJsonObject object{
        {QStringLiteral("status"), statusName(event.status)},
        {QStringLiteral("direction"), directionName(event.direction)},
        {QStringLiteral("progress"), event.progress},
        {QStringLiteral("speed"), event.speed},
        {QStringLiteral("fileName"), event.fileName},
        {QStringLiteral("fileSize"), event.fileSize},
        {QStringLiteral("message"), event.message},
        {QStringLiteral("batchId"), event.batchId},
        {QStringLiteral("batchCount"), event.batchCount},
        {QStringLiteral("currentIndex"), event.currentIndex},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray deviceJsonLine(const TransferEvent &event)
{
    // Every status other than deviceLost comes out as "found", so callers pass device events only;
    // runDiscover filters with PeerListing first.
    const bool lost = event.status == TransferStatus::deviceLost;
    const QJsonObject object{
        {QStringLiteral("event"), lost ? QStringLiteral("lost") : QStringLiteral("found")},
        {QStringLiteral("name"), event.fileName},
        {QStringLiteral("address"), event.message},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QString eventReadableLine(const TransferEvent &event, AppLanguage language)
{
    // Names, batch ids and messages come from the network: shown, never obeyed by the terminal.
    using ControlCharacters::escaped;
    QString line = statusName(event.status);
    if (!event.fileName.isEmpty()) {
        line += QLatin1Char(' ') + escaped(event.fileName);
    }
    if (event.fileSize > 0) {
        line += QStringLiteral(" (%1)").arg(formatBytes(event.fileSize));
    }
    if (event.status == TransferStatus::transferring) {
        // Progress is a fraction: 0.256 is shown as 25.6%.
        line += QStringLiteral(" %1%").arg(event.progress * 100.0, 0, 'f', 1);
        if (event.speed > 0) {
            line += QLatin1Char(' ') + formatSpeed(event.speed);
        }
    }
    if (!event.batchId.isEmpty()) {
        line += QStringLiteral(" [batch %1, file %2 of %3]")
                    .arg(escaped(event.batchId))
                    .arg(event.currentIndex)
                    .arg(event.batchCount);
    }
    // A stopped server carries its failure's text, when it has one.
    const bool stoppedByFailure =
        event.status == TransferStatus::serverStopped && !event.message.isEmpty();
    if (event.status == TransferStatus::error || stoppedByFailure) {
        // Escaping comes last, so it also covers whatever getCleanErrorMessage keeps of the
        // message.
        line += QLatin1String(": ") + escaped(getCleanErrorMessage(language, event.message));
    } else if (event.message == transferStalledMessage) {
        // The one who waits is this side, so a send names the receiver and any other direction the
        // sender.
        line += QLatin1String(": ") +
                AppTranslations::tr(language, event.direction == TransferDirection::send
                                                  ? QStringLiteral("waiting_for_receiver")
                                                  : QStringLiteral("waiting_for_sender"));
    } else if (!event.message.isEmpty()) {
        line += QLatin1String(": ") + escaped(event.message);
    }
    return line;
}
