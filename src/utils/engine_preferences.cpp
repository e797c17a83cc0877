/*
 * Reads settings from a store the caller passes in and replaces absent or unusable values with
 * defaults.
 */
#include "engine_preferences.h"

#include "default_received_folder.h"
#include "device_name.h"
#include "preferences.h"

#include <QDir>
#include <QSysInfo>

#include <stdexcept>

namespace EnginePreferences {

QString receivedFolder(const QSettings &store)
{
    const QString chosen = store.value(Preferences::receivedFilesFolder).toString();
    if (!chosen.isEmpty()) {
        // A relative stored path is resolved against the process's current directory.
        return QDir::cleanPath(QDir(chosen).absolutePath());
    }
    QString folder = defaultReceivedFolder();
    // mkpath also succeeds when the folder already exists, so repeated calls are harmless.
    if (!QDir().mkpath(folder)) {
        throw std::runtime_error("Cannot create folder " + folder.toStdString());
    }
    return folder;
}

QString deviceName(const QSettings &store)
{
    const QString stored = store.value(Preferences::deviceName).toString();
    // Checked again on reading, since a stored name may break the rules; such a name is passed
    // over, not repaired.
    if (!stored.isEmpty() && DeviceName::problemOf(stored).isEmpty()) {
        return DeviceName::cleaned(stored);
    }
    return QSysInfo::machineHostName();
}

bool alwaysAccept(const QSettings &store)
{
    return store.value(Preferences::alwaysAcceptTransfers, false).toBool();
}

} // namespace EnginePreferences
