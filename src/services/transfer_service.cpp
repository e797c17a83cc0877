#include "transfer_service.h"

#include "handshake_decision.h"
#include "utils/preferences.h"

#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTcpServer>
#include <QUdpSocket>

#include <stdexcept>

TransferService::TransferService(TransferServiceConfig config, QObject *parent)
    : QObject(parent)
    , _config(std::move(config))
{
    qRegisterMetaType<TransferEvent>();
}

TransferService::~TransferService()
{
    // Coroutines suspended on our sockets, timers and decisions must never resume into a
    // destroyed engine: silence every child before the children are deleted.
    for (QObject *child : children()) {
        child->blockSignals(true);
    }
}

TransferService *TransferService::instance()
{
    // Created on first use and never destroyed, like the process-wide engine it is.
    static TransferService *const service = new TransferService();
    return service;
}

void TransferService::emitEvent(TransferEvent event)
{
    // Listeners always hear about a step after it has finished, never from inside it.
    QMetaObject::invokeMethod(
        this, [this, event = std::move(event)] { Q_EMIT transferEvents(event); },
        Qt::QueuedConnection);
}

QString TransferService::getDeviceName() const
{
    return QSysInfo::machineHostName();
}

QString TransferService::getSaveDirectory() const
{
    QString base;
    const QByteArray home = qgetenv("HOME");
    if (!home.isEmpty()) {
        base = QFile::decodeName(home) + QLatin1String("/Downloads");
    } else if (const QString downloads =
                   QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
               !downloads.isEmpty()) {
        base = downloads;
    } else {
        base = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    }
    QString folder = QDir::cleanPath(base + QLatin1String("/ShareFiles"));
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("Cannot create folder " + folder.toStdString());
    }
    return folder;
}

bool TransferService::deleteFile(const QString &path)
{
    QFile file(path);
    if (!file.exists()) {
        return false;
    }
    if (!file.remove()) {
        qInfo().noquote() << QLatin1String("Failed to delete file: ") + file.errorString();
        return false;
    }
    return true;
}

bool TransferService::alwaysAcceptTransfers() const
{
    if (_config.acceptAllOverride) {
        return true;
    }
    return Preferences::open(_config.settingsFile)
        ->value(Preferences::alwaysAcceptTransfers, false)
        .toBool();
}
