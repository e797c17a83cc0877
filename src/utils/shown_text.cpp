#include "shown_text.h"

#include "control_characters.h"
#include "localization.h"

namespace ShownText {

QString boundedName(const QString &name, qsizetype max)
{
    // Only what can show is escaped: a name of megabytes costs no more than a short one.
    const QString shown = ControlCharacters::escaped(name.left(max + 1));
    if (shown.size() <= max && name.size() <= max) {
        return shown;
    }
    qsizetype cut = max - 1;
    if (cut > 0 && shown.at(cut - 1).isHighSurrogate()) {
        --cut;
    }
    return shown.left(cut) + QChar(0x2026);
}

QString requestDetails(AppLanguage language, const QString &address, int fileCount)
{
    const QString count =
        fileCount == 1
            ? AppTranslations::tr(language, QStringLiteral("request_one_file"))
            : AppTranslations::tr(language, QStringLiteral("request_file_count"),
                                  {{QStringLiteral("count"), QString::number(fileCount)}});
    return address.isEmpty() ? count : address + QStringLiteral(" · ") + count;
}

} // namespace ShownText
