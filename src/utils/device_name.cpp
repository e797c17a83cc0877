#include "device_name.h"

#include "control_characters.h"

namespace DeviceName {

namespace {

// Marks that change the direction text reads in, beyond the embeddings and isolates.
bool isDirectionMark(char32_t c)
{
    return c == 0x200e || c == 0x200f || c == 0x061c;
}

} // namespace

QString cleaned(const QString &text)
{
    return text.trimmed();
}

QString problemOf(const QString &text)
{
    const QString name = cleaned(text);
    if (name.isEmpty()) {
        return QStringLiteral("device_name_empty");
    }
    for (const QChar c : name) {
        if (ControlCharacters::isDeceptive(c) || isDirectionMark(c.unicode())) {
            return QStringLiteral("device_name_control");
        }
    }
    if (name.contains(QLatin1Char('|')) || name.contains(QLatin1Char(':'))) {
        return QStringLiteral("device_name_separator");
    }
    // Characters as people count them: a letter beyond the 16-bit range is one.
    if (name.toUcs4().size() > maxCharacters) {
        return QStringLiteral("device_name_too_long");
    }
    return {};
}

} // namespace DeviceName
