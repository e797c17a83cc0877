#include "app_context.h"
#include "app_fonts.h"
#include "background_mode.h"
#include "engine_environment.h"
#include "graphics_backend.h"
#include "language_service.h"
#include "launch_arguments.h"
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

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Skimlane"));

    // A second start only hands its files to the copy that runs: that one owns the ports.
    const LaunchArguments launch =
        parseLaunchArguments(QGuiApplication::arguments().mid(1), QDir::currentPath());
    SingleInstance instance(SingleInstance::defaultServerName());
    QStringList handedOver = launch.files;
    if (launch.hidden) {
        handedOver.prepend(QStringLiteral("--hidden"));
    }
    if (QCoro::waitFor(instance.handOver(handedOver))) {
        return 0;
    }
    // Two copies started at once: the one that lost the name hands over to the other.
    if (!instance.listen() && QCoro::waitFor(instance.handOver(handedOver))) {
        return 0;
    }

    loadAppFonts();
    chooseGraphicsBackend();

    // The stored language is in place before anything is drawn.
    LanguageController language;
    language.load();
    TransferService engine(engineConfigFromEnvironment());
    AppContext context(engine, language);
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
                         if (again.hidden && again.files.isEmpty()) {
                             return;
                         }
                         bringToFront(window);
                         if (!again.files.isEmpty()) {
                             context.handOverFiles(again.files);
                         }
                     });
    // In the background a closed window only hides; a new start or the tray brings it back.
    BackgroundMode &background = context.background();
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
