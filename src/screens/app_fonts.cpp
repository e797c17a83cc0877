/*
 * Registers the fonts bundled in the resources, logging one that fails and going on, then makes
 * Inter at 14 pixels the application's default; needs an existing QGuiApplication.
 */
#include "app_fonts.h"

#include <QDirIterator>
#include <QFont>
#include <QFontDatabase>
#include <QGuiApplication>

void loadAppFonts()
{
    QDirIterator fonts(QStringLiteral(":/fonts"), {QStringLiteral("*.otf"), QStringLiteral("*.ttf")},
                       QDir::Files);
    while (fonts.hasNext()) {
        if (QFontDatabase::addApplicationFont(fonts.next()) < 0) {
            qInfo().noquote() << QLatin1String("Failed to load font: ") + fonts.filePath();
        }
    }
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(14);
    QGuiApplication::setFont(font);
}
