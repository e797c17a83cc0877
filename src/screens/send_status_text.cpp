/*
 * Turns the figures of a send run into one translated line. The status picks the sentence: the
 * finished, failed and idle ones return at once, while the connecting and sending ones leave the
 * switch so that a receiver prefix can go before them.
 */
#include "send_status_text.h"

#include "error_handler.h"
#include "localization.h"

QString sendStatusText(AppLanguage language, const SendStatusFigures &figures)
{
    const auto number = [](qint64 value) {
        return QString::number(value);
    };
    // Indexes count from 0 and the line from 1: index 2 of 5 files gives 3 and 5.
    const TranslationParams position{
        {QStringLiteral("current"), number(figures.currentFileIndex + 1)},
        {QStringLiteral("total"), number(figures.fileCount)}};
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
    // A single receiver gets no prefix; index 0 of 3 gives "[1/3] name: ". One arg() call fills
    // all three places, so a "%1" inside a device name stays as it is.
    if (figures.targetCount > 1) {
        // Names the receiver that reported last.
        text = QStringLiteral("[%1/%2] %3: ")
                   .arg(number(figures.currentDeviceIndex + 1), number(figures.targetCount),
                        figures.currentDeviceName) +
               text;
    }
    return text;
}
