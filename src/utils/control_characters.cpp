/*
 * Tests single UTF-16 units against fixed ranges and rewrites the matching ones as visible
 * hexadecimal escapes.
 */
#include "control_characters.h"

namespace ControlCharacters {

bool isDeceptive(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f) || (u >= 0x202a && u <= 0x202e) ||
           u == 0x2028 || u == 0x2029 || (u >= 0x2066 && u <= 0x2069);
}

QString escaped(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (const QChar c : text) {
        if (!isDeceptive(c)) {
            result += c;
        } else {
            const bool narrow = c.unicode() <= 0xff;
            result +=
                (narrow ? QLatin1String("\\x") : QLatin1String("\\u")) +
                QString::number(c.unicode(), 16).rightJustified(narrow ? 2 : 4, u'0').toUpper();
        }
    }
    return result;
}

} // namespace ControlCharacters
