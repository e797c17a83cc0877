/*
 * Reports when the first root object, if it is a window, swaps its first frame. Call it once the
 * QML is loaded: before that there are no root objects and nothing is connected.
 */
#include "startup_report.h"

#include <QDateTime>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

void reportFirstFrame(QQmlApplicationEngine &qml)
{
    if (!qEnvironmentVariableIsSet("SKIMLANE_REPORT_STARTUP") || qml.rootObjects().isEmpty()) {
        return;
    }
    auto *const window = qobject_cast<QQuickWindow *>(qml.rootObjects().constFirst());
    if (!window) {
        return;
    }
    // frameSwapped can come from the render thread; with window as context the lambda runs in the
    // window's own thread.
    QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [] {
            std::fprintf(stderr, "first frame at %lld\n",
                         static_cast<long long>(QDateTime::currentMSecsSinceEpoch()));
            std::fflush(stderr);
        },
        Qt::SingleShotConnection);
}
