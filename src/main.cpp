#include "app_context.h"
#include "app_fonts.h"
#include "background_mode.h"
#include "console_lines.h"
#include "engine_environment.h"
#include "graphics_backend.h"
#include "language_service.h"
#include "launch_arguments.h"
#include "localization.h"
#include "qml_accessibility.h"
#include "single_instance.h"
#include "startup_report.h"
#include "transfer_service.h"
#include "window_front.h"
#if defined(Q_OS_LINUX)
#include "desktop_notifications.h"
#include "file_manager_items.h"
#include "launcher_progress.h"
#include "portal_file_chooser.h"
#include "request_notifier.h"

#include <QDBusConnection>
#endif

#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <chrono>
#include <cstdio>
#include <cstring>

namespace {

// Qt takes its own options (-platform, -reverse, …) from what it is given, so it is given only
// what comes before "--": every file after it arrives as it was typed.
int qtArgumentCount(int argc, char **argv)
{
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "--") == 0) {
            return index;
        }
    }
    return argc;
}

// Said in the language chosen in the window, as the program ends.
int refuseSecondStart(const QString &key, const TranslationParams &params = {})
{
    LanguageController language;
    language.load();
    std::fprintf(stderr, "skimlane: %s\n",
                 qPrintable(AppTranslations::tr(language.currentLanguage(), key, params)));
    return 1;
}

} // namespace

int main(int argc, char *argv[])
{
    int qtArgc = qtArgumentCount(argc, argv);
    QStringList afterOptions;
    for (int index = qtArgc; index < argc; ++index) {
        afterOptions.append(QString::fromLocal8Bit(argv[index]));
    }
    QGuiApplication app(qtArgc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Skimlane"));

    const LaunchArguments launch = parseLaunchArguments(
        QGuiApplication::arguments().mid(1) + afterOptions, QDir::currentPath());
    keepEngineConsoleLines(launch.verbose);

    // A second start only hands its files to the copy that runs: that one owns the ports.
    // Tests that start many copies at once on a slow build wait longer.
    bool customDeadline = false;
    const int deadlineMs = qEnvironmentVariableIntValue("SKIMLANE_HANDOVER_TIMEOUT_MS", &customDeadline);
    const std::chrono::milliseconds handOverDeadline =
        customDeadline && deadlineMs > 0 ? std::chrono::milliseconds(deadlineMs)
                                         : std::chrono::seconds(10);
    SingleInstance instance(SingleInstance::defaultFolder());
    switch (QCoro::waitFor(instance.start(handOverArguments(launch), handOverDeadline))) {
    case SingleInstance::Start::running:
        break;
    case SingleInstance::Start::handedOver:
        return 0;
    case SingleInstance::Start::noAnswer:
        return refuseSecondStart(
            QStringLiteral("second_start_no_answer"),
            {{QStringLiteral("seconds"),
              QString::number(std::chrono::duration<double>(handOverDeadline).count())}});
    case SingleInstance::Start::otherUser:
        return refuseSecondStart(QStringLiteral("second_start_other_user"));
    case SingleInstance::Start::unavailable:
        qWarning("skimlane: no private folder for the running copy's socket; later starts "
                 "open a window of their own");
        break;
    }

    loadAppFonts();
    chooseGraphicsBackend();
    installQmlAccessibility();

    // The stored language is in place before anything is drawn.
    LanguageController language;
    language.load();
    TransferService engine(engineConfigFromEnvironment());
    AppContext context(engine, language);
    BackgroundMode background(QString{});
#if defined(Q_OS_LINUX)
    // The desktop's own services on the session bus: the file manager that selects a received
    // file, the portal's file chooser, the taskbar entry that shows a transfer's progress.
    FileManagerItems fileManager(QDBusConnection::sessionBus());
    context.setFileHighlighter(&fileManager);
    PortalFileChooser fileChooser(QDBusConnection::sessionBus());
    context.setDesktopFileChooser(&fileChooser);
    const LauncherProgress launcherProgress(engine, QDBusConnection::sessionBus());
#endif

    QQmlApplicationEngine qml;
    context.serve(qml);
    background.serve(qml);
    // The module is compiled in, under qrc:/Skimlane.
    qml.addImportPath(QStringLiteral("qrc:/"));
    QObject::connect(
        &qml, &QQmlApplicationEngine::objectCreationFailed, &app, [] { QCoreApplication::exit(1); },
        Qt::QueuedConnection);
    // Started with the session: the window waits until the user asks for it.
    qml.setInitialProperties({{QStringLiteral("visible"), !launch.hidden}});
    qml.load(QUrl(QStringLiteral("qrc:/Skimlane/SkimlaneApp.qml")));
    reportFirstFrame(qml);

    QQuickWindow *const window = qobject_cast<QQuickWindow *>(qml.rootObjects().value(0));
    QObject::connect(&instance, &SingleInstance::argumentsReceived, &context,
                     [window, &context](const QStringList &arguments) {
                         // Paths come absolute from the copy that was started.
                         const LaunchArguments again = parseLaunchArguments(arguments, {});
                         qInfo().noquote() << QStringLiteral("Handed over by a new start: %1 files")
                                                  .arg(again.files.size());
                         if (again.hidden && again.files.isEmpty()) {
                             return;
                         }
                         bringToFront(window);
                         if (!again.files.isEmpty()) {
                             context.handOverFiles(again.files);
                         }
                     });
    // In the background a closed window only hides; a new start or the tray brings it back.
    const auto followBackground = [&background] {
        QGuiApplication::setQuitOnLastWindowClosed(!background.keepReceiving());
    };
    followBackground();
    QObject::connect(&background, &BackgroundMode::keepReceivingChanged, &app, followBackground);
#if defined(Q_OS_LINUX)
    DesktopNotifications notifications;
    const RequestNotifier notifier(context, notifications, window);
#endif
    if (!launch.files.isEmpty()) {
        context.handOverFiles(launch.files);
    }
    return QGuiApplication::exec();
}
