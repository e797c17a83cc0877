#include "app_context.h"
#include "app_fonts.h"
#include "engine_environment.h"
#include "graphics_backend.h"
#include "language_service.h"
#include "startup_report.h"
#include "transfer_service.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Skimlane"));
    loadAppFonts();
    chooseGraphicsBackend();

    // The stored language is in place before anything is drawn.
    LanguageController language;
    language.load();
    TransferService engine(engineConfigFromEnvironment());
    AppContext context(engine, language);

    QQmlApplicationEngine qml;
    // The module is compiled in, under qrc:/Skimlane.
    qml.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &qml, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    qml.load(QUrl(QStringLiteral("qrc:/Skimlane/SkimlaneApp.qml")));
    reportFirstFrame(qml);
    return QGuiApplication::exec();
}
