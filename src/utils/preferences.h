#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace Preferences {

inline const QString alwaysAcceptTransfers = QStringLiteral("always_accept_transfers");
inline const QString selectedLanguage = QStringLiteral("selected_language");
inline const QString deleteAfterSend = QStringLiteral("delete_after_send");
// Paths hidden on Home before the transfer record marked hidden rows itself: read once, into
// the record, then removed.
inline const QString hiddenReceivedFilePaths = QStringLiteral("hidden_received_file_paths");
// The folder the user chose for received files; absent or empty means the default one.
inline const QString receivedFilesFolder = QStringLiteral("received_files_folder");
// The window's last place and size when it was not maximised, and whether it was maximised or
// full screen.
inline const QString windowGeometry = QStringLiteral("window_geometry");
inline const QString windowMaximized = QStringLiteral("window_maximized");
inline const QString windowFullScreen = QStringLiteral("window_full_screen");
// The name the user gave this device; absent means the host name.
inline const QString deviceName = QStringLiteral("device_name");
// With the window closed, the program goes on receiving.
inline const QString keepReceiving = QStringLiteral("keep_receiving_in_background");

// The application's own store: an INI file in the user's configuration folder.
QString defaultFile();

// Opens the store kept in file, or the application's own when file is empty. Each call reads
// the file afresh, so changes made by another process are seen.
std::unique_ptr<QSettings> open(const QString &file = {});

} // namespace Preferences
