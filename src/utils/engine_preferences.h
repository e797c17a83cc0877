#pragma once

#include <QSettings>
#include <QString>

// The preferences the transfer engine works by, read from the store by whoever owns it (the
// window's context, the command-line tool) and handed to the engine, which never reads the
// store itself.
namespace EnginePreferences {

// The folder stored in "received_files_folder" as it is (a folder the user chose is never made
// again behind their back: whether it can take files is for the caller to ask), or else the
// default one, made when missing. Throws std::runtime_error when that cannot be created.
QString receivedFolder(const QSettings &store);

// The name the user gave the device, as used; the host name when none (or no valid one) is
// stored.
QString deviceName(const QSettings &store);

bool alwaysAccept(const QSettings &store);

} // namespace EnginePreferences
