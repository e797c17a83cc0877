#include "home_screen_state.h"

#include "app_context.h"
#include "formatters.h"
#include "preferences.h"
#include "receive_screen_flag.h"
#include "transfer_service.h"

#include <QCoroTimer>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QVariantMap>

#include <chrono>
#include <exception>

using namespace std::chrono_literals;

namespace {

const QString connectRequest = QStringLiteral("CONNECT_REQUEST");
const QString autoAccepted = QStringLiteral("AUTO_ACCEPTED");
// Folder entries read between two turns of the event loop, so that a folder of thousands of
// files never holds up a frame.
constexpr int entriesPerTurn = 256;

QString contextTr(const AppContext &context, const char *key, const QString &name = {})
{
    return context.tr(QLatin1String(key),
                      name.isNull() ? TranslationParams{} : TranslationParams{{"name", name}});
}

} // namespace

HomeScreenState::HomeScreenState(QObject *parent)
    : HomeScreenState(*AppContext::current(), parent)
{
}

HomeScreenState::HomeScreenState(AppContext &context, QObject *parent)
    : QObject(parent)
    , _context(context)
{
}

void HomeScreenState::start()
{
    _alwaysAccept = Preferences::open(_context.settingsFile())
                        ->value(Preferences::alwaysAcceptTransfers, false)
                        .toBool();
    Q_EMIT alwaysAcceptChanged();
    initGlobalServer();
    loadReceivedFiles();
}

void HomeScreenState::setAlwaysAccept(bool value)
{
    if (value == _alwaysAccept) {
        return;
    }
    _alwaysAccept = value;
    Q_EMIT alwaysAcceptChanged();
    const auto store = Preferences::open(_context.settingsFile());
    store->setValue(Preferences::alwaysAcceptTransfers, value);
    store->sync();
}

void HomeScreenState::initGlobalServer()
{
    TransferService &engine = _context.engine();
    try {
        const QString folder = engine.getSaveDirectory();
        if (folder.isEmpty()) {
            return;
        }
        engine.startServer(folder);
    } catch (const std::exception &error) {
        qInfo().noquote() << QLatin1String("Failed to start global server: ") +
                                 QString::fromUtf8(error.what());
        return;
    }
    connect(&engine, &TransferService::transferEvents, this, &HomeScreenState::onTransferEvent,
            Qt::UniqueConnection);
}

void HomeScreenState::onTransferEvent(const TransferEvent &event)
{
    if (event.direction != TransferDirection::receive) {
        return;
    }
    switch (event.status) {
    case TransferStatus::connecting:
        if (ReceiveScreen::isOpen()) {
            return;
        }
        if (event.message == connectRequest) {
            Q_EMIT connectionRequested(event.fileName);
        } else if (event.message == autoAccepted) {
            navigateToReceiveScreen();
        }
        return;
    case TransferStatus::transferring:
        navigateToReceiveScreen();
        return;
    case TransferStatus::completed:
        loadReceivedFiles();
        return;
    default:
        return;
    }
}

void HomeScreenState::answerRequest(bool accept)
{
    if (accept) {
        // The Receive screen is on its way before the engine hears the answer.
        navigateToReceiveScreen();
    }
    // From the event loop, not from inside the click that answered: the engine goes on with the
    // transfer right away.
    TransferService *const engine = &_context.engine();
    QMetaObject::invokeMethod(
        engine, [engine, accept] { engine->respondToHandshake(accept); }, Qt::QueuedConnection);
}

void HomeScreenState::navigateToReceiveScreen()
{
    if (ReceiveScreen::isOpen()) {
        return;
    }
    // Set before the page exists, so that the next event does not open a second one.
    ReceiveScreen::setOpen(true);
    Q_EMIT receiveScreenRequested();
}

bool HomeScreenState::requestIgnoreBatteryOptimizations() const
{
    return _context.engine().requestIgnoreBatteryOptimizations();
}

QVariantList HomeScreenState::receivedFiles() const
{
    QVariantList rows;
    rows.reserve(_receivedFiles.size());
    for (const ReceivedFileEntry &file : _receivedFiles) {
        const FileIcon icon = fileIconFor(file.path);
        rows.append(QVariantMap{
            {QStringLiteral("path"), file.path},
            {QStringLiteral("name"), fileNameOfPath(file.path)},
            {QStringLiteral("folder"), QFileInfo(file.path).absolutePath()},
            {QStringLiteral("size"), formatBytes(file.size)},
            {QStringLiteral("icon"), icon.icon},
            {QStringLiteral("iconColor"), icon.color},
        });
    }
    return rows;
}

void HomeScreenState::setLoading(bool loading)
{
    if (loading != _isLoadingFiles) {
        _isLoadingFiles = loading;
        Q_EMIT isLoadingFilesChanged();
    }
}

void HomeScreenState::setReceivedFiles(QList<ReceivedFileEntry> files)
{
    _receivedFiles = std::move(files);
    Q_EMIT receivedFilesChanged();
}

void HomeScreenState::loadReceivedFiles()
{
    setLoading(true);
    readReceivedFolder(++_loadGeneration);
}

QCoro::Task<> HomeScreenState::readReceivedFolder(quint64 generation)
{
    const QPointer<HomeScreenState> self(this);
    QList<ReceivedFileEntry> files;
    try {
        const QString folder = _context.engine().getSaveDirectory();
        if (QFileInfo(folder).isDir()) {
            QDirIterator entries(folder, QDir::Files | QDir::Hidden | QDir::System);
            for (int read = 1; entries.hasNext(); ++read) {
                const QFileInfo info = entries.nextFileInfo();
                // Data still arriving, or left by a failed transfer: not a received file.
                if (!info.fileName().endsWith(QLatin1String(".part"))) {
                    files.append({info.absoluteFilePath(), info.size(), info.lastModified()});
                }
                if (read % entriesPerTurn == 0) {
                    co_await QCoro::sleepFor(0ms);
                    if (!self || generation != _loadGeneration) {
                        co_return;
                    }
                }
            }
        }
    } catch (const std::exception &error) {
        qInfo().noquote() << QLatin1String("Failed to load received files: ") +
                                 QString::fromUtf8(error.what());
        files.clear();
    }
    const QStringList hidden = Preferences::open(_context.settingsFile())
                                   ->value(Preferences::hiddenReceivedFilePaths)
                                   .toStringList();
    setReceivedFiles(newestVisibleFiles(std::move(files), {hidden.begin(), hidden.end()}));
    setLoading(false);
}

void HomeScreenState::openFile(const QString &path)
{
    _context.fileOpener().open(path);
}

void HomeScreenState::openFolder(const QString &folder)
{
    _context.fileOpener().open(folder);
}

void HomeScreenState::removeListed(const QString &path)
{
    QList<ReceivedFileEntry> files = _receivedFiles;
    files.removeIf([&](const ReceivedFileEntry &file) { return file.path == path; });
    setReceivedFiles(std::move(files));
}

void HomeScreenState::deleteReceivedFile(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove()) {
        qInfo().noquote() << QLatin1String("Failed to delete received file: ") + file.errorString();
    }
    removeListed(path);
    Q_EMIT snackBarRequested(contextTr(_context, "file_deleted_from_device", fileNameOfPath(path)),
                             true);
}

void HomeScreenState::hidePaths(const QStringList &paths)
{
    const auto store = Preferences::open(_context.settingsFile());
    QStringList hidden = store->value(Preferences::hiddenReceivedFilePaths).toStringList();
    for (const QString &path : paths) {
        if (!hidden.contains(path)) {
            hidden.append(path);
        }
    }
    store->setValue(Preferences::hiddenReceivedFilePaths, hidden);
    store->sync();
}

void HomeScreenState::hideReceivedFile(const QString &path)
{
    hidePaths({path});
    removeListed(path);
    Q_EMIT snackBarRequested(contextTr(_context, "item_removed_from_history", fileNameOfPath(path)),
                             false);
}

void HomeScreenState::clearReceivedHistory()
{
    if (_receivedFiles.isEmpty()) {
        return;
    }
    QStringList paths;
    for (const ReceivedFileEntry &file : std::as_const(_receivedFiles)) {
        paths.append(file.path);
    }
    hidePaths(paths);
    setReceivedFiles({});
    Q_EMIT snackBarRequested(contextTr(_context, "history_cleared"), false);
}

void HomeScreenState::deleteAllReceivedFiles()
{
    if (_receivedFiles.isEmpty()) {
        return;
    }
    const QList<ReceivedFileEntry> listed = _receivedFiles;
    for (const ReceivedFileEntry &entry : listed) {
        QFile file(entry.path);
        if (QFileInfo(entry.path).isFile() && !file.remove()) {
            qInfo().noquote() << QLatin1String("Failed to delete received file: ") +
                                     file.errorString();
        }
    }
    setReceivedFiles({});
    Q_EMIT snackBarRequested(contextTr(_context, "all_files_deleted_from_device"), true);
}
