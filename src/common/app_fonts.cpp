/*
 * Registers the fonts embedded under :/fonts, then sets fallback families and the application
 * font. It needs an existing QGuiApplication, on which the font database depends.
 */
#include "app_fonts.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

void loadAppFonts()
{
    QDirIterator fonts(QStringLiteral(":/fonts"),
                       {QStringLiteral("*.otf"), QStringLiteral("*.ttf")}, QDir::Files);
    while (fonts.hasNext()) {
        // A negative id means the font was not loaded; the loop goes on, so one failure does not
        // keep the others out.
        if (QFontDatabase::addApplicationFont(fonts.next()) < 0) {
            qInfo().noquote() << QLatin1String("Failed to load font: ") + fonts.filePath();
        }
    }
    // Inter and Outfit have no Arabic or Devanagari letters.
    const QStringList scripts{QStringLiteral("Noto Sans Arabic"),
                              QStringLiteral("Noto Sans Devanagari")};
    QFont::insertSubstitutions(QStringLiteral("Inter"), scripts);
    QFont::insertSubstitutions(QStringLiteral("Outfit"), scripts);
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}
