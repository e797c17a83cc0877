/*
 * Chooses how Qt Quick draws by looking for render nodes; does nothing outside Linux.
 */
#include "graphics_backend.h"

#include <QDir>
#include <QQuickWindow>
#include <QSGRendererInterface>

void chooseGraphicsBackend()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsSet("QT_QUICK_BACKEND") ||
        qEnvironmentVariableIsSet("QSG_RHI_BACKEND")) {
        return;
    }
    const QDir dri(QStringLiteral("/dev/dri"));
    // Device nodes are listed only with QDir::System; without it no GPU would be found.
    if (!dri.entryList({QStringLiteral("renderD*")}, QDir::System).isEmpty()) {
        return;
    }
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
#endif
}
