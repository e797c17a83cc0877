/*
 * Classifies a text in one pass over its dot-separated groups, starting from the strictest form
 * and only ever loosening it.
 */
#include "ipv4_text.h"

#include <QList>

namespace Ipv4Text {

Form formOf(QStringView text)
{
    const QList<QStringView> groups = text.split(QLatin1Char('.'));
    if (groups.size() != 4) {
        return Form::none;
    }
    Form form = Form::canonical;
    for (const QStringView group : groups) {
        if (group.isEmpty() || group.size() > 3) {
            return Form::none;
        }
        int value = 0;
        for (const QChar c : group) {
            // Only ASCII digits: other scripts' digits are no address to the system.
            if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
                return Form::none;
            }
            // At most three digits reach this point, so value stays within 999 and cannot
            // overflow.
            value = value * 10 + (c.unicode() - '0');
        }
        if (value > 255) {
            form = Form::shaped;
        } else if (group.size() > 1 && group.front() == QLatin1Char('0') &&
                   form == Form::canonical) {
            form = Form::dotted;
        }
    }
    return form;
}

} // namespace Ipv4Text
