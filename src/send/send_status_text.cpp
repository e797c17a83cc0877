/*
 * Turns the figures of a send run into the single line of text shown for it. A receiver that is
 * being waited for comes before the status, except when that is an error; otherwise the status
 * picks the text. Nothing is kept between calls, so the line depends on the language and the
 * figures alone.
 */
#include "send_status_text.h"

#include "error_handler.h"
#include "localization.h"

QString sendStatusText(AppLanguage language, const SendStatusFigures &figures)
{
    const auto number = [](qint64 value) {
        return QString::number(value);
    };
    // The index counts from 0 and the text from 1: index 0 of 4 files reads as 1 of 4.
    const TranslationParams position{
        {QStringLiteral("current"), number(figures.currentFileIndex + 1)},
        {QStringLiteral("total"), number(figures.fileCount)}};
    // Names a receiver when there are several.
    const auto forDevice = [&](qint64 index, const QString &name, const QString &line) {
        // Index 1 of 3 targets named studio gives "[2/3] studio: ". The three values go in by one
        // arg() call, so a "%1" inside a device name stays as it is.
        return figures.targetCount > 1
                   ? QStringLiteral("[%1/%2] %3: ").arg(number(index + 1),
                                                       number(figures.targetCount), name) +
                         line
                   : line;
    };
    // An index left over from an earlier wait has no effect once the run has ended.
    if (figures.running && figures.waitingDeviceIndex >= 0 &&
        figures.status != TransferStatus::error) {
        return forDevice(figures.waitingDeviceIndex, figures.waitingDeviceName,
                         AppTranslations::tr(language, QStringLiteral("waiting_for_receiver")));
    }
    QString text;
    switch (figures.status) {
    case TransferStatus::connecting:
        text = AppTranslations::tr(language, QStringLiteral("connecting_receiver"), position);
        break;
    case TransferStatus::completed:
        if (!figures.running) {
            return AppTranslations::tr(language, QStringLiteral("all_files_sent"),
                                       {{QStringLiteral("count"), number(figures.fileCount)}});
        }
        // One file of a going run is done: the line stays on it.
        [[fallthrough]];
    case TransferStatus::transferring:
        text = AppTranslations::tr(language, QStringLiteral("sending_file"), position);
        break;
    case TransferStatus::error:
        return AppTranslations::tr(
            language, QStringLiteral("error_message"),
            {{QStringLiteral("message"), getCleanErrorMessage(language, figures.errorMessage)}});
    default:
        return AppTranslations::tr(language, QStringLiteral("ready_to_send"));
    }
    // Names the receiver that reported last.
    return forDevice(figures.currentDeviceIndex, figures.currentDeviceName, text);
}
