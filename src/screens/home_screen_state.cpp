/*
 * Runs the receiving side of the program behind the Home page. Attaching to the context wires up
 * the question, folder and engine signals; start() must follow, as it starts the server, reports
 * store problems and fills the list. Transfer events then go to the question, open a Receive
 * screen or add a stored file to the list. Files that arrive under an open Receive screen wait in
 * a buffer until uncovered() merges them. Full reads of the record are coroutines guarded by a
 * generation counter, while deleting and hiding change the disk or the record first and the rows
 * after.
 */
#include "home_screen_state.h"

#include "app_context.h"
#include "control_characters.h"
#include "file_names.h"
#include "incoming_request.h"
#include "preferences.h"
#include "request_event.h"
#include "transfer_service.h"
#include "transfer_store.h"

#include <QCoroTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>

#include <chrono>
#include <utility>

using namespace std::chrono_literals;

namespace {

// Records read between two turns of the event loop, so that a long record of files since gone
// never holds up a frame.
constexpr int recordsPerTurn = 128;

// A null name, the default, passes no parameters at all; an empty name that is not null still
// fills the placeholder.
QString contextTr(const AppContext &context, const char *key, const QString &name = {})
{
    return context.tr(QLatin1String(key),
                      name.isNull() ? TranslationParams{} : TranslationParams{{"name", name}});
}

} // namespace

// Leaves _context null and _question empty: the QML engine that leads to the context is not known
// inside a constructor. Methods that use either must wait for classBegin().
HomeScreenState::HomeScreenState(QObject *parent)
    : QObject(parent)
    , _receivedFiles(this)
{
}

void HomeScreenState::classBegin()
{
    attach(*AppContext::of(qmlEngine(this)));
}

HomeScreenState::HomeScreenState(AppContext &context, QObject *parent)
    : QObject(parent)
    , _receivedFiles(this)
{
    attach(context);
}

// Meant to run once per object, from classBegin() or from the constructor that takes a context. A
// second call would replace _question and connect the context and engine handlers twice.
void HomeScreenState::attach(AppContext &context)
{
    _context = &context;
    _question.emplace(context);
    // The Receive screen is on its way before the engine hears the answer.
    connect(&*_question, &RequestQuestion::accepted, this,
            &HomeScreenState::navigateToReceiveScreen);
    connect(&*_question, &RequestQuestion::note, this, &HomeScreenState::snackBarRequested);
    connect(&*_question, &RequestQuestion::closed, this, &HomeScreenState::connectionRequestEnded);
    // A folder that cannot take files may be gone with the files listed from it.
    connect(&*_question, &RequestQuestion::askedNew, this, [this] {
        if (!_question->folderProblem().isEmpty()) {
            loadReceivedFiles();
        }
    });
    // An unchanged folder emits nothing from setReceivedFolder(), but the list is read again all
    // the same.
    connect(&context, &AppContext::receivedFolderChanged, this, [this](const QString &folder) {
        setReceivedFolder(folder);
        loadReceivedFiles();
    });
    // Asked here while no Receive screen is open to ask.
    connect(&context.engine(), &TransferService::requestAsked, this,
            [this](IncomingRequest *request) {
                if (_context->receiveScreenOpen()) {
                    return;
                }
                // The question gets the request before the signal goes out, because the page
                // reacts to connectionRequested by showing request().
                _question->ask(request);
                const RequestEvents::Request &facts = request->facts();
                Q_EMIT connectionRequested(facts.senderName, facts.senderAddress,
                                           facts.batch.batchCount);
            });
}

void HomeScreenState::start()
{
    // The switch is taken from the engine, not from the settings file; setAlwaysAccept() writes to
    // both.
    _alwaysAccept = _context->engine().alwaysAccept();
    Q_EMIT alwaysAcceptChanged();
    initGlobalServer();
    // The record is made on first use: whatever went wrong with it is told once, here.
    TransferStore &store = _context->engine().store();
    // Problems from before this point are replayed from problems() below, later ones come through
    // the signal. The unique connection keeps a second start() from showing each new problem
    // twice.
    connect(&store, &TransferStore::problemOccurred, this, &HomeScreenState::showStoreProblem,
            Qt::UniqueConnection);
    for (const StoreProblem &problem : store.problems()) {
        showStoreProblem(problem);
    }
    loadReceivedFiles();
}

// The unchanged case returns early, so the settings file is not rewritten for nothing. Otherwise
// the page hears of the change first, then the value is stored, and the engine is told last.
void HomeScreenState::setAlwaysAccept(bool value)
{
    if (value == _alwaysAccept) {
        return;
    }
    _alwaysAccept = value;
    Q_EMIT alwaysAcceptChanged();
    const auto store = Preferences::open(_context->settingsFile());
    store->setValue(Preferences::alwaysAcceptTransfers, value);
    store->sync();
    _context->engine().setAlwaysAccept(value);
}

// Called by start(), and again by chooseReceivedFolder() while the server is not running, hence
// the unique connection at the end. On a folder error the folder shown stays as it was; an empty
// folder is shown as empty. Both return before the engine's transfer events are connected.
void HomeScreenState::initGlobalServer()
{
    const ReceivingStart receiving = _context->startReceiving();
    if (!receiving.folderError.isEmpty()) {
        qInfo().noquote() << QLatin1String("Failed to start global server: ") +
                                 receiving.folderError;
        return;
    }
    setReceivedFolder(receiving.folder);
    if (receiving.folder.isEmpty()) {
        return;
    }
    connect(&_context->engine(), &TransferService::transferEvents, this,
            &HomeScreenState::onTransferEvent, Qt::UniqueConnection);
}

QUrl HomeScreenState::receivedFolderUrl() const
{
    return _receivedFolder.isEmpty() ? QUrl() : QUrl::fromLocalFile(_receivedFolder);
}

// For display only: native separators and escaped control characters may differ from the real
// path, so file access must use receivedFolder() or receivedFolderUrl().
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
    // A URL that is not local gives an empty path, which takes the same refusal route as a folder
    // the context rejects. Cleaning turns /home/a/../b/ into /home/b before the context sees it.
    const QString path = folder.isLocalFile() ? QDir::cleanPath(folder.toLocalFile()) : QString();
    const QString problem = path.isEmpty() ? QStringLiteral("Cannot create files in folder %1")
                                                 .arg(folder.toDisplayString(QUrl::PreferLocalFile))
                                           : _context->chooseReceivedFolder(path);
    if (!problem.isEmpty()) {
        Q_EMIT snackBarRequested(_context->tr(QStringLiteral("folder_not_usable"),
                                              {{"message", ControlCharacters::escaped(problem)}}),
                                 true);
        return;
    }
    // A start that failed earlier, for instance for want of a usable folder, gets another try with
    // the new one. A running server is not started again.
    if (!_context->engine().isServerRunning()) {
        initGlobalServer();
    }
}

// Sending events are dropped first, since the engine reports both directions through one signal.
// Statuses without a case, such as errors, change nothing on Home.
void HomeScreenState::onTransferEvent(const TransferEvent &event)
{
    if (event.direction != TransferDirection::receive) {
        return;
    }
    switch (event.status) {
    case TransferStatus::connecting: {
        const std::optional<RequestEvents::Request> request = RequestEvents::decode(event);
        if (!request) {
            return;
        }
        // The order matters: with a Receive screen open, take() is not even called, as that screen
        // follows the event itself. When take() returns true the question has dealt with the
        // event, and nothing more happens here.
        if (_context->receiveScreenOpen() || _question->take(*request)) {
            return;
        }
        // An automatically accepted request puts no question to the user, so no answer will open
        // the Receive screen; it is opened from here.
        if (request->kind == RequestEvents::Kind::autoAccepted && request->accepted) {
            navigateToReceiveScreen();
        }
        return;
    }
    case TransferStatus::transferring:
        navigateToReceiveScreen();
        return;
    case TransferStatus::completed:
        // For a completed transfer, event.message holds the path of the stored file.
        if (!_context->receiveScreenOpen()) {
            listArrived({event.message});
            return;
        }
        _arrivedWhileCovered.append(event.message);
        // One path is added per event, so dropping one is enough to keep the bound. If the limit
        // were 3 and a, b, c were waiting, the arrival of d would leave b, c, d.
        if (_arrivedWhileCovered.size() > receivedListLimit) {
            _arrivedWhileCovered.removeFirst();
        }
        return;
    default:
        return;
    }
}

void HomeScreenState::answerRequest(bool accept)
{
    // Too late when the request ended: an accepted nothing would open an idle Receive screen.
    _question->answer(accept);
}

void HomeScreenState::navigateToReceiveScreen()
{
    if (_context->receiveScreenOpen()) {
        return;
    }
    // Set before the page exists, so that the next event does not open a second one.
    _context->setReceiveScreenOpen(true);
    Q_EMIT receiveScreenRequested();
}

bool HomeScreenState::requestIgnoreBatteryOptimizations() const
{
    return _context->engine().requestIgnoreBatteryOptimizations();
}

void HomeScreenState::setLoading(bool loading)
{
    if (loading != _isLoadingFiles) {
        _isLoadingFiles = loading;
        Q_EMIT isLoadingFilesChanged();
    }
}

// Raising the counter outdates a read that is still suspended. If read 4 is under way, this starts
// read 5, and read 4 returns at its next check without touching the rows or the loading flag.
void HomeScreenState::loadReceivedFiles()
{
    setLoading(true);
    readReceivedList(++_loadGeneration);
}

void HomeScreenState::uncovered()
{
    QList<ReceivedFileEntry> entries = _receivedFiles.entries();
    const qsizetype listed = entries.size();
    // Only existence is checked here. A path that now holds a different file stays listed until
    // the next full read, which compares identities.
    entries.removeIf([](const ReceivedFileEntry &entry) { return !QFileInfo::exists(entry.path); });
    // Entries are only ever removed above, so an equal size means an equal list and the model can
    // be left alone.
    if (entries.size() != listed) {
        _receivedFiles.setEntries(entries);
    }
    // The exchange empties the buffer as it hands the paths over, so an arrival is not listed
    // again at the next uncovering.
    listArrived(std::exchange(_arrivedWhileCovered, {}));
}

void HomeScreenState::listArrived(const QStringList &paths)
{
    if (paths.isEmpty()) {
        return;
    }
    // A read under way may have passed these rows already: the next one has them.
    if (_isLoadingFiles) {
        loadReceivedFiles();
        return;
    }
    QList<ReceivedFileEntry> entries = _receivedFiles.entries();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (const QString &path : paths) {
        // A path without an identity, such as a file already deleted again, is left out.
        const std::optional<FileIdentity> identity = FileIdentity::of(path);
        if (!identity) {
            continue;
        }
        // The old row goes first, so a path stored twice, or already listed by a full read, has
        // one row. Each path is then put on top: a and b arriving over x give b, a, x. All share
        // one time, which is the time of listing and not the one in the record.
        entries.removeIf([&path](const ReceivedFileEntry &entry) { return entry.path == path; });
        entries.prepend({path, identity->size, now});
    }
    _receivedFiles.setEntries(newestFiles(std::move(entries)));
}

// Goes on by itself after loadReceivedFiles() drops the returned task, so this object may be
// destroyed while it is suspended. After each co_await, self must be tested before a member is
// touched, and the generation after that.
QCoro::Task<> HomeScreenState::readReceivedList(quint64 generation)
{
    const QPointer<HomeScreenState> self(this);
    TransferStore &store = _context->engine().store();
    co_await store.untilImported();
    if (!self || generation != _loadGeneration) {
        co_return;
    }
    // Done before the first page is read, so that the reading below already sees the rows marked
    // as hidden.
    importHiddenPreference();
    QList<ReceivedFileEntry> files;
    // Pages follow one another until a short one. With 300 records the offsets 0, 128 and 256
    // return 128, 128 and 44, and the 44 ends the loop; with 256 records a third, empty page does.
    // Reaching the list limit ends it sooner.
    for (int offset = 0;; offset += recordsPerTurn) {
        const QList<StoredFile> records = store.newestReceived(recordsPerTurn, offset);
        for (const StoredFile &record : records) {
            // Gone, or no longer the file that arrived: not a received file any more.
            if (FileIdentity::of(record.path) == record.identity) {
                files.append({record.path, record.identity.size, record.time});
            }
        }
        // The limit is tested after a whole page, so files may hold up to 127 entries more than
        // the limit when it is passed to newestFiles().
        if (records.size() < recordsPerTurn || files.size() >= receivedListLimit) {
            break;
        }
        // A sleep of zero still returns to the event loop, which lets frames and input through. A
        // newer load or the destruction of this object can happen there, hence the repeated check.
        co_await QCoro::sleepFor(0ms);
        if (!self || generation != _loadGeneration) {
            co_return;
        }
    }
    // The rows are replaced in one step, so the old list stays visible during the read. Only the
    // newest read gets this far; an outdated one leaves the loading flag to its successor.
    _receivedFiles.setEntries(newestFiles(std::move(files)));
    setLoading(false);
}

void HomeScreenState::openFile(const QString &path)
{
    _context->fileOpener().open(path);
}

void HomeScreenState::showInFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    // The last argument is the fallback that opens the folder itself. It holds its own copy of the
    // folder, so it does not depend on the caller's path.
    _context->showInFolder({path}, this, [this, folder] { _context->fileOpener().open(folder); });
}

RemovalOutcome HomeScreenState::removeReceived(const QString &path)
{
    // Only a file this program stored, and only while it is still the file that arrived.
    const std::optional<StoredFile> record = _context->engine().store().newestReceivedAt(path);
    // Without a record the file is not known as a received one. Reporting it as changed makes the
    // callers drop the row and leave the disk alone.
    if (!record) {
        return RemovalOutcome::changed;
    }
    QString error;
    const RemovalOutcome outcome = removeIfUnchanged(path, record->identity, &error);
    if (outcome == RemovalOutcome::failed) {
        qInfo().noquote() << QLatin1String("Failed to delete received file: ") + error;
    } else if (outcome == RemovalOutcome::changed) {
        qInfo().noquote() << QLatin1String("Kept a changed received file: ") +
                                 ControlCharacters::escaped(path);
    }
    return outcome;
}

void HomeScreenState::deleteReceivedFile(const QString &path)
{
    const QString name = fileNameOfPath(path);
    switch (removeReceived(path)) {
    case RemovalOutcome::removed:
    // A file that is already gone counts as deleted, since the result is what the user asked for.
    // The record is not edited here: later reads skip the entry because its identity no longer
    // matches.
    case RemovalOutcome::gone:
        _receivedFiles.removePath(path);
        Q_EMIT snackBarRequested(contextTr(*_context, "file_deleted_from_device", name), true);
        return;
    case RemovalOutcome::changed:
        // Not the received file any more: it leaves the list, and stays on disk.
        _receivedFiles.removePath(path);
        Q_EMIT snackBarRequested(contextTr(*_context, "file_kept_changed", name), true);
        return;
    case RemovalOutcome::failed:
        Q_EMIT snackBarRequested(
            _context->tr(QStringLiteral("some_files_not_deleted"),
                         {{"count", QStringLiteral("1")}, {"total", QStringLiteral("1")}}),
            true);
        return;
    }
}

void HomeScreenState::importHiddenPreference()
{
    // Rows hidden on Home before the record kept its own mark: marked there once. While the
    // record lives only in memory the list stays, for a later start to take.
    const auto preferences = Preferences::open(_context->settingsFile());
    // Removing the key at the end is what makes the import happen once; from then on each load
    // returns here. If hiding fails, the key stays and the next load tries again.
    if (!preferences->contains(Preferences::hiddenReceivedFilePaths)) {
        return;
    }
    TransferStore &store = _context->engine().store();
    if (!store.hideReceived(
            preferences->value(Preferences::hiddenReceivedFilePaths).toStringList()) ||
        store.file().isEmpty()) {
        return;
    }
    preferences->remove(Preferences::hiddenReceivedFilePaths);
    preferences->sync();
}

void HomeScreenState::hideReceivedFile(const QString &path)
{
    // Hidden in the record, so the History sheet hides it too. When the record cannot be
    // written its note says so, and the row stays.
    if (!_context->engine().store().hideReceived({path})) {
        return;
    }
    _receivedFiles.removePath(path);
    Q_EMIT snackBarRequested(
        contextTr(*_context, "item_removed_from_history", fileNameOfPath(path)), false);
}

// The listed paths go to the store in one call, and the rows are cleared only when it succeeds. An
// empty list returns without a message.
void HomeScreenState::clearReceivedHistory()
{
    if (_receivedFiles.count() == 0) {
        return;
    }
    QStringList paths;
    for (const ReceivedFileEntry &file : _receivedFiles.entries()) {
        paths.append(file.path);
    }
    if (!_context->engine().store().hideReceived(paths)) {
        return;
    }
    _receivedFiles.setEntries({});
    Q_EMIT snackBarRequested(contextTr(*_context, "history_cleared"), false);
}

void HomeScreenState::deleteAllReceivedFiles()
{
    if (_receivedFiles.count() == 0) {
        return;
    }
    const QList<ReceivedFileEntry> listed = _receivedFiles.entries();
    // What could not be deleted is counted: the message must not say "all". A file that could
    // not be deleted stays listed; one that changed since it arrived is kept and leaves the list.
    QList<ReceivedFileEntry> remaining;
    // Counts the files still on disk, which can be more than the rows that remain. Of 5 listed
    // files, 3 deleted, 1 changed and 1 failed give kept = 2 and one remaining row, and the
    // message says 2 of 5.
    qsizetype kept = 0;
    for (const ReceivedFileEntry &entry : listed) {
        switch (removeReceived(entry.path)) {
        case RemovalOutcome::removed:
        case RemovalOutcome::gone:
            break;
        case RemovalOutcome::changed:
            ++kept;
            break;
        case RemovalOutcome::failed:
            ++kept;
            remaining.append(entry);
            break;
        }
    }
    _receivedFiles.setEntries(remaining);
    Q_EMIT snackBarRequested(kept == 0 ? contextTr(*_context, "all_files_deleted_from_device")
                                       : _context->tr(QStringLiteral("some_files_not_deleted"),
                                                      {{"count", QString::number(kept)},
                                                       {"total", QString::number(listed.size())}}),
                             true);
}

// Serves both the store's signal and the replay in start(). The detail is a path when the record
// was started anew and a message for the other kinds; it is escaped because control characters
// could upset the snack bar text.
void HomeScreenState::showStoreProblem(const StoreProblem &problem)
{
    const QString detail = ControlCharacters::escaped(problem.detail);
    switch (problem.kind) {
    case StoreProblem::Kind::startedAnew:
        Q_EMIT snackBarRequested(
            _context->tr(QStringLiteral("received_record_started_anew"), {{"path", detail}}), true);
        return;
    case StoreProblem::Kind::inMemory:
        Q_EMIT snackBarRequested(
            _context->tr(QStringLiteral("received_record_in_memory"), {{"message", detail}}), true);
        return;
    case StoreProblem::Kind::notRecorded:
        Q_EMIT snackBarRequested(
            _context->tr(
                QStringLiteral("received_file_not_recorded"),
                {{"name", ControlCharacters::escaped(problem.fileName)}, {"message", detail}}),
            true);
        return;
    case StoreProblem::Kind::historyNotRecorded:
        Q_EMIT snackBarRequested(
            _context->tr(QStringLiteral("history_not_recorded"), {{"message", detail}}), true);
        return;
    }
}
