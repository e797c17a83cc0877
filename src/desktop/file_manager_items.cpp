/*
 * Turns local paths into file URIs, asks the desktop's file manager over D-Bus to show them
 * selected, and reports through a callback whether the call succeeded.
 */
#include "file_manager_items.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QPointer>
#include <QUrl>

namespace {
// A file manager started for the request takes a moment; one that never answers must not keep
// the folder from opening.
constexpr int answerTimeoutMs = 5000;
} // namespace

FileManagerItems::FileManagerItems(QDBusConnection bus, QObject *parent)
    : FileHighlighter(parent)
    , _bus(std::move(bus))
{
}

void FileManagerItems::highlight(const QStringList &paths, QObject *context,
                                 std::function<void(bool)> done)
{
    QStringList uris;
    for (const QString &path : paths) {
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    }
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    call << uris << QString();
    auto *const watcher = new QDBusPendingCallWatcher(_bus.asyncCall(call, answerTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [watcher, guard = QPointer<QObject>(context), done = std::move(done)] {
                // The watcher is still emitting its signal here, so it must not be deleted
                // directly.
                watcher->deleteLater();
                // If context is null or was destroyed meanwhile, done is dropped uncalled. An
                // error reply and the 5000 ms timeout both arrive as false.
                if (guard) {
                    done(!watcher->isError());
                }
            });
}
