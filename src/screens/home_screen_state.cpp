#include "home_screen_state.h"

#include "app_context.h"
#include "control_characters.h"
#include "file_names.h"
#include "preferences.h"
#include "receive_screen_flag.h"
#include "received_file.h"
#include "transfer_service.h"

#include <QCoroTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>

#include <chrono>
#include <exception>

using namespace std::chrono_literals;

namespace {

const QString connectRequest = QStringLiteral("CONNECT_REQUEST");
const QString autoAccepted = QStringLiteral("AUTO_ACCEPTED");
const QString connectRequestEnded = QStringLiteral("CONNECT_REQUEST_ENDED");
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
    , _receivedFiles(this)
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
        setReceivedFolder(folder);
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

QUrl HomeScreenState::receivedFolderUrl() const
{
    return _receivedFolder.isEmpty() ? QUrl() : QUrl::fromLocalFile(_receivedFolder);
}

QString HomeScreenState::receivedFolderText() const
{
    return ControlCharacters::escaped(QDir::toNativeSeparators(_receivedFolder));
}

void HomeScreenState::setReceivedFolder(const QString &folder)
{
    if (folder != _receivedFolder) {
        _receivedFolder = folder;
        Q_EMIT receivedFolderChanged();
    }
}

void HomeScreenState::chooseReceivedFolder(const QUrl &folder)
{
    const QString path = folder.isLocalFile() ? QDir::cleanPath(folder.toLocalFile()) : QString();
    const QString problem = path.isEmpty() || !QFileInfo(path).isDir()
                                ? QStringLiteral("Cannot create files in folder %1")
                                      .arg(folder.toDisplayString(QUrl::PreferLocalFile))
                                : ReceivedFile::creationProblem(path);
    if (!problem.isEmpty()) {
        Q_EMIT snackBarRequested(_context.tr(QStringLiteral("folder_not_usable"),
                                             {{"message", ControlCharacters::escaped(problem)}}),
                                 true);
        return;
    }
    const auto store = Preferences::open(_context.settingsFile());
    store->setValue(Preferences::receivedFilesFolder, path);
    store->sync();
    TransferService &engine = _context.engine();
    if (engine.isServerRunning()) {
        // The server and its presence broadcast run on; only the folder of the next file moves.
        engine.setSaveDirectory(path);
    } else {
        initGlobalServer();
    }
    setReceivedFolder(path);
    loadReceivedFiles();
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
            _awaitingAnswer = true;
            Q_EMIT connectionRequested(event.fileName, event.senderAddress, event.batchCount);
        } else if (event.message == connectRequestEnded) {
            if (std::exchange(_awaitingAnswer, false)) {
                Q_EMIT connectionRequestEnded();
                Q_EMIT snackBarRequested(contextTr(_context, "connection_request_expired"), false);
            }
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
    // Too late: the request ended, and an accepted nothing would open an idle Receive screen.
    if (!std::exchange(_awaitingAnswer, false)) {
        return;
    }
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

void HomeScreenState::setLoading(bool loading)
{
    if (loading != _isLoadingFiles) {
        _isLoadingFiles = loading;
        Q_EMIT isLoadingFilesChanged();
    }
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
                // Data still arriving: not a received file (yet).
                if (!FileNames::isTemporaryName(info.fileName())) {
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
    _receivedFiles.setEntries(newestVisibleFiles(std::move(files), {hidden.begin(), hidden.end()}));
    setLoading(false);
}

void HomeScreenState::openFile(const QString &path)
{
    _context.fileOpener().open(path);
}

void HomeScreenState::showInFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    _context.showInFolder({path}, this, [this, folder] { _context.fileOpener().open(folder); });
}

void HomeScreenState::deleteReceivedFile(const QString &path)
{
    QFile file(path);
    if (file.exists() && !file.remove()) {
        qInfo().noquote() << QLatin1String("Failed to delete received file: ") + file.errorString();
    }
    _receivedFiles.removePath(path);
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
    _receivedFiles.removePath(path);
    Q_EMIT snackBarRequested(contextTr(_context, "item_removed_from_history", fileNameOfPath(path)),
                             false);
}

void HomeScreenState::clearReceivedHistory()
{
    if (_receivedFiles.count() == 0) {
        return;
    }
    QStringList paths;
    for (const ReceivedFileEntry &file : _receivedFiles.entries()) {
        paths.append(file.path);
    }
    hidePaths(paths);
    _receivedFiles.setEntries({});
    Q_EMIT snackBarRequested(contextTr(_context, "history_cleared"), false);
}

void HomeScreenState::deleteAllReceivedFiles()
{
    if (_receivedFiles.count() == 0) {
        return;
    }
    const QList<ReceivedFileEntry> listed = _receivedFiles.entries();
    // What could not be deleted stays listed and is counted: the message must not say "all".
    QList<ReceivedFileEntry> remaining;
    for (const ReceivedFileEntry &entry : listed) {
        const QFileInfo info(entry.path);
        if (!info.exists() && !info.isSymLink()) {
            continue;
        }
        QFile file(entry.path);
        // Only files are deleted: a pipe or a socket is some program's, not a received file.
        if (!info.isFile() || !file.remove()) {
            qInfo().noquote() << QLatin1String("Failed to delete received file: ") +
                                     (info.isFile() ? file.errorString()
                                                    : QStringLiteral("not a regular file: ") +
                                                          ControlCharacters::escaped(entry.path));
            remaining.append(entry);
        }
    }
    _receivedFiles.setEntries(remaining);
    Q_EMIT snackBarRequested(remaining.isEmpty()
                                 ? contextTr(_context, "all_files_deleted_from_device")
                                 : _context.tr(QStringLiteral("some_files_not_deleted"),
                                               {{"count", QString::number(remaining.size())},
                                                {"total", QString::number(listed.size())}}),
                             true);
}
