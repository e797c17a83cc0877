/*
 * Opens the preferences as an INI file, at the given path or at the one QSettings itself picks for
 * the user.
 */
#include "preferences.h"

namespace Preferences {

QString defaultFile()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Skimlane"),
                     QStringLiteral("Skimlane"))
        .fileName();
}

std::unique_ptr<QSettings> open(const QString &file)
{
    return std::make_unique<QSettings>(file.isEmpty() ? defaultFile() : file, QSettings::IniFormat);
}

} // namespace Preferences
