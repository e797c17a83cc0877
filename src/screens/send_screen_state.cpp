/*
 * Drives the Send screen: it finds receivers, gathers the batch and shows one run at a time.
 * Discovery events fill _devices, the picker and drops fill _selectedFiles, and _startTransfer
 * checks both before _runTransfer hands them to a SendRun. The run's signals come back with a
 * receiver and a file index, and update the marks in _fileStates and the figures behind the status
 * line; runChanged and filesChanged announce them. While _isTransferring is set, removing files
 * and choosing receivers are refused.
 */
#include "send_screen_state.h"

#include "app_context.h"
#include "file_picker.h"
#include "formatters.h"
#include "preferences.h"
#include "send_status_text.h"
#include "transfer_service.h"

#include <QDebug>
#include <QFileInfo>
#include <QVariantMap>

#include <numeric>

// Needs a current AppContext, since the pointer is dereferenced at once.
SendScreenState::SendScreenState(QObject *parent)
    : SendScreenState(*AppContext::current(), parent)
{
}

SendScreenState::SendScreenState(AppContext &context, QObject *parent)
    : QObject(parent)
    , _context(context)
{
    // The status line speaks the current language.
    connect(_context.language(), &LanguageController::currentLanguageChanged, this,
            &SendScreenState::runChanged);
}

SendScreenState::~SendScreenState()
{
    // A run goes on without the screen; only the back arrow's guard cancels it.
    _context.engine().stopDiscovery();
}

QString SendScreenState::tr(const QString &key, const TranslationParams &params) const
{
    return _context.tr(key, params);
}

void SendScreenState::start()
{
    _startDiscoveryAndListen();
    _loadSettings();
}

void SendScreenState::_loadSettings()
{
    // Without a stored value this is false, so source files are deleted only once the setting has
    // been turned on.
    _deleteAfterSend = Preferences::open(_context.settingsFile())
                           ->value(Preferences::deleteAfterSend, false)
                           .toBool();
    Q_EMIT deleteAfterSendChanged();
}

void SendScreenState::setDeleteAfterSend(bool value)
{
    if (value == _deleteAfterSend) {
        return;
    }
    _deleteAfterSend = value;
    Q_EMIT deleteAfterSendChanged();
    const auto store = Preferences::open(_context.settingsFile());
    store->setValue(Preferences::deleteAfterSend, value);
    store->sync();
}

// Discovery and the receivers

void SendScreenState::_startDiscoveryAndListen()
{
    TransferService &engine = _context.engine();
    _ownIps = engine.getIpAddresses();
    // UniqueConnection keeps a second start() from handling each event twice.
    connect(&engine, &TransferService::transferEvents, this, &SendScreenState::onDiscoveryEvent,
            Qt::UniqueConnection);
    engine.startDiscovery();
}

// Listens to the whole stream of engine events; for those that are not about discovery, changed
// stays false. Here message carries the device's address and fileName its name. canStartChanged
// goes along because canStart reads the selection in _devices.
void SendScreenState::onDiscoveryEvent(const TransferEvent &event)
{
    bool changed = false;
    if (event.status == TransferStatus::deviceDiscovered) {
        if (_ownIps.contains(event.message)) {
            return;
        }
        changed = _devices.heard(event.message, event.fileName, !_isManualIp);
    } else if (event.status == TransferStatus::deviceLost) {
        changed = _devices.lost(event.message, event.fileName);
    }
    if (changed) {
        Q_EMIT devicesChanged();
        Q_EMIT canStartChanged();
    }
}

QVariantList SendScreenState::devices() const
{
    QVariantList rows;
    for (const DeviceList::Device &device : _devices.devices()) {
        rows.append(QVariantMap{{QStringLiteral("ip"), device.ip},
                                {QStringLiteral("name"), device.name},
                                {QStringLiteral("selected"), _devices.isSelected(device.ip)}});
    }
    return rows;
}

void SendScreenState::toggleDevice(const QString &ip)
{
    if (_isTransferring) {
        return;
    }
    _devices.toggle(ip);
    // Needed though the list of devices is the same: each row of devices() carries its selected
    // flag.
    Q_EMIT devicesChanged();
    Q_EMIT canStartChanged();
}

void SendScreenState::toggleSelectAll()
{
    if (_isTransferring) {
        return;
    }
    _devices.toggleAll();
    Q_EMIT devicesChanged();
    Q_EMIT canStartChanged();
}

void SendScreenState::setManualIp(bool manual)
{
    if (manual == _isManualIp || _isTransferring) {
        return;
    }
    _isManualIp = manual;
    Q_EMIT isManualIpChanged();
    Q_EMIT canStartChanged();
}

void SendScreenState::setIpText(const QString &text)
{
    if (text == _ipText || _isTransferring) {
        return;
    }
    _ipText = text;
    Q_EMIT ipTextChanged();
    Q_EMIT canStartChanged();
}

// Asks only whether there are files and a target, not whether the address is well formed: in
// manual mode abc enables the start, and _startTransfer then refuses it. Blanks alone count as no
// address.
bool SendScreenState::canStart() const
{
    // The selection counts in manual mode too; _startTransfer then asks for the address.
    return !_selectedFiles.isEmpty() &&
           (!_devices.selected().isEmpty() || (_isManualIp && !_ipText.trimmed().isEmpty()));
}

// The batch

void SendScreenState::setFilePicker(FilePicker *picker)
{
    if (picker == _filePicker) {
        return;
    }
    // An answer still due from the old picker could otherwise reach onChosen.
    if (_filePicker) {
        disconnect(_filePicker, nullptr, this, nullptr);
    }
    _filePicker = picker;
    if (picker) {
        connect(picker, &FilePicker::chosen, this, &SendScreenState::onChosen);
        connect(picker, &FilePicker::failed, this, &SendScreenState::onPickerFailed);
    }
    Q_EMIT filePickerChanged();
}

void SendScreenState::_pickFile()
{
    if (_isTransferring || _isReadingFiles) {
        return;
    }
    // Hides the panel of an earlier run.
    resetRunFigures();
    // Set before pick(), because onChosen and onPickerFailed drop an answer while it is off, and a
    // picker may answer within the call.
    setReadingFiles(true);
    if (!_filePicker) {
        onChosen({});
        return;
    }
    _filePicker->pick();
}

void SendScreenState::onChosen(const QStringList &paths)
{
    if (!_isReadingFiles) {
        return;
    }
    QList<SendFile> chosen;
    for (const QString &path : paths) {
        chosen.append(SendFile::at(path));
    }
    // Taken in first, so the page has the new files when the reading state ends. An empty choice
    // leaves the batch as it is.
    takeInChosen(chosen);
    setReadingFiles(false);
}

void SendScreenState::onPickerFailed(const QString &error)
{
    if (!_isReadingFiles) {
        return;
    }
    qDebug().noquote() << QLatin1String("File picker error: ") + error;
    Q_EMIT snackBarRequested(
        tr(QStringLiteral("error_message"), {{QStringLiteral("message"), error}}), true);
    setReadingFiles(false);
}

void SendScreenState::addDroppedUrls(const QList<QUrl> &urls)
{
    if (_isTransferring) {
        return;
    }
    QList<SendFile> chosen;
    QStringList folders;
    for (const QUrl &url : urls) {
        // A URL that is not a local file gives an empty path, is no folder and fails isLocalFile()
        // too, so it is skipped without a notice.
        const QFileInfo info(url.toLocalFile());
        if (info.isDir()) {
            folders.append(info.fileName());
        } else if (url.isLocalFile()) {
            chosen.append(SendFile::at(info.absoluteFilePath()));
        }
    }
    // Folders are named in one notice while the files of the same drop still join: with Pics and
    // a.txt, the notice names Pics and a.txt is added.
    if (!folders.isEmpty()) {
        Q_EMIT snackBarRequested(
            tr(QStringLiteral("folders_not_sent"),
               {{QStringLiteral("names"), folders.join(QStringLiteral(", "))}}),
            true);
    }
    if (!chosen.isEmpty()) {
        resetRunFigures();
        takeInChosen(chosen);
    }
}

void SendScreenState::takeInChosen(const QList<SendFile> &chosen)
{
    if (chosen.isEmpty()) {
        return;
    }
    // Merged before the marks are set, as setFileStates builds them from _selectedFiles. Files
    // sent earlier become pending again as well, so a batch that grew is unsent as a whole.
    _selectedFiles = mergeChosenFiles(_selectedFiles, chosen);
    // Marks of an earlier run go.
    setFileStates(FileTransferState::pending);
    Q_EMIT filesChanged();
    Q_EMIT canStartChanged();
}

void SendScreenState::setReadingFiles(bool reading)
{
    if (reading != _isReadingFiles) {
        _isReadingFiles = reading;
        Q_EMIT isReadingFilesChanged();
    }
}

void SendScreenState::resetRunFigures()
{
    _status = TransferStatus::idle;
    _speed = 0.0;
    _progress = 0.0;
    Q_EMIT runChanged();
}

void SendScreenState::removeFile(int index)
{
    if (_isTransferring || index < 0 || index >= _selectedFiles.size()) {
        return;
    }
    // The mark goes first, while the entry that holds its path still exists.
    _fileStates.remove(_selectedFiles[index].path);
    _selectedFiles.removeAt(index);
    Q_EMIT filesChanged();
    Q_EMIT canStartChanged();
}

void SendScreenState::clearAll()
{
    if (_isTransferring) {
        return;
    }
    _selectedFiles.clear();
    _fileStates.clear();
    resetRunFigures();
    Q_EMIT filesChanged();
    Q_EMIT canStartChanged();
}

void SendScreenState::setFileStates(FileTransferState state)
{
    // Emptied first so that no path outside the batch keeps a mark; _hasSuccessfulFiles looks
    // through the whole map.
    _fileStates.clear();
    for (const SendFile &file : std::as_const(_selectedFiles)) {
        _fileStates.insert(file.path, state);
    }
}

FileTransferState SendScreenState::fileState(const QString &path) const
{
    return _fileStates.value(path, FileTransferState::pending);
}

QVariantList SendScreenState::files() const
{
    QVariantList rows;
    for (const SendFile &file : _selectedFiles) {
        rows.append(
            QVariantMap{{QStringLiteral("path"), file.path},
                        {QStringLiteral("name"), file.name},
                        {QStringLiteral("size"), formatBytes(file.size)},
                        {QStringLiteral("state"), fileTransferStateName(fileState(file.path))}});
    }
    return rows;
}

QString SendScreenState::totalSize() const
{
    return formatBytes(
        std::accumulate(_selectedFiles.cbegin(), _selectedFiles.cend(), qint64(0),
                        [](qint64 sum, const SendFile &file) { return sum + file.size; }));
}

bool SendScreenState::_hasSuccessfulFiles() const
{
    return std::any_of(_fileStates.cbegin(), _fileStates.cend(),
                       [](FileTransferState state) { return state == FileTransferState::success; });
}

// Goes through fileState, so a file without a mark counts as unsent, as do failed ones: success,
// failed and no mark give 2.
int SendScreenState::_unsentFilesCount() const
{
    return static_cast<int>(
        std::count_if(_selectedFiles.cbegin(), _selectedFiles.cend(), [this](const SendFile &file) {
            return fileState(file.path) != FileTransferState::success;
        }));
}

// The run

void SendScreenState::_startTransfer()
{
    if (_isTransferring) {
        return;
    }
    QStringList targets;
    // In manual mode only the typed address counts, even when devices are selected. 1.2.3 is
    // refused for its shape; an empty field gets as far as the notice that asks for a device or an
    // address.
    if (_isManualIp) {
        const QString typed = _ipText.trimmed();
        if (!typed.isEmpty() && !hasIpv4Shape(typed)) {
            Q_EMIT snackBarRequested(tr(QStringLiteral("please_valid_ip")), true);
            return;
        }
        if (!typed.isEmpty()) {
            targets.append(typed);
        }
    } else {
        targets = _devices.selected();
    }
    if (_selectedFiles.isEmpty()) {
        Q_EMIT snackBarRequested(tr(QStringLiteral("please_select_files")), true);
        return;
    }
    if (targets.isEmpty()) {
        Q_EMIT snackBarRequested(tr(QStringLiteral("please_select_device_or_ip")), true);
        return;
    }
    _runTransfer(targets);
}

void SendScreenState::_runTransfer(const QStringList &targets)
{
    // names.first() below needs at least one target.
    if (targets.isEmpty()) {
        return;
    }
    // Both lists follow the order of the batch and of the targets, since the run reports a file
    // and a receiver by their positions.
    QList<qint64> sizes;
    QStringList names;
    for (const SendFile &file : std::as_const(_selectedFiles)) {
        sizes.append(file.size);
    }
    for (const QString &ip : targets) {
        names.append(_devices.nameFor(ip));
    }
    _bytesByTransfer.emplace(sizes, names);
    // Counts and failures left from an earlier run would give the files of this one wrong marks.
    _completionsByPath.clear();
    _failedPaths.clear();
    _lastFailure.clear();

    _isTransferring = true;
    _status = TransferStatus::connecting;
    _speed = 0.0;
    _errorMessage.clear();
    _targetCount = targets.size();
    _currentDeviceIndex = 0;
    _currentDeviceName = names.first();
    _currentFileIndex = 0;
    _sentBytes = 0;
    _totalBytes = _bytesByTransfer->runTotal();
    _progress = 0.0;
    setFileStates(FileTransferState::pending);
    Q_EMIT runChanged();
    Q_EMIT filesChanged();

    _context.engine().stopDiscovery();

    // _cancelTransfer keeps _run until its finished signal comes, so a new start may still find
    // the old run here.
    if (_run) {
        // A cancelled run may still be finishing; it speaks to this screen no more.
        disconnect(_run.get(), nullptr, this, nullptr);
    }
    _run = SendRun::create(_context.engine(), _selectedFiles, targets);
    // Connected before start(), so that what the run reports from its first step is heard.
    connect(_run.get(), &SendRun::fileStarting, this, &SendScreenState::onFileStarting);
    connect(_run.get(), &SendRun::fileEvent, this, &SendScreenState::onFileEvent);
    connect(_run.get(), &SendRun::fileFinished, this, &SendScreenState::onFileFinished);
    connect(_run.get(), &SendRun::finished, this, &SendScreenState::onRunFinished);
    _run->start();
}

void SendScreenState::updateFileState(const QString &path, FileTransferState state)
{
    // A file that failed on one receiver stays failed whatever the others report.
    if (_failedPaths.contains(path) && state != FileTransferState::failed) {
        return;
    }
    _fileStates.insert(path, state);
}

void SendScreenState::markFailed(const QString &path)
{
    // Being in _failedPaths is what makes updateFileState turn down later marks such as sending or
    // success for this file.
    _failedPaths.insert(path);
    _fileStates.insert(path, FileTransferState::failed);
}

void SendScreenState::recountSentBytes()
{
    _sentBytes = _bytesByTransfer->sentBytes();
    _progress = _bytesByTransfer->progress();
}

void SendScreenState::onFileStarting(int receiver, int file)
{
    _bytesByTransfer->startFile(receiver, file);
    updateFileState(_selectedFiles[file].path, FileTransferState::sending);
    _currentDeviceIndex = receiver;
    _currentDeviceName = _devices.nameFor(_run->addresses()[receiver]);
    _currentFileIndex = file;
    _status = TransferStatus::connecting;
    Q_EMIT runChanged();
    Q_EMIT filesChanged();
}

void SendScreenState::onFileEvent(int receiver, int file, const TransferEvent &event)
{
    const SendFile &sent = _selectedFiles[file];
    const bool completed = event.status == TransferStatus::completed;
    const bool failed = event.status == TransferStatus::error;
    // Success needs all receivers: with three, completions bring the count to 1, 2 and then 3, and
    // only the last one marks the file.
    if (completed && ++_completionsByPath[sent.path] == _targetCount) {
        updateFileState(sent.path, FileTransferState::success);
    }
    if (failed) {
        markFailed(sent.path);
    }
    if (completed || failed) {
        Q_EMIT filesChanged();
    }
    if (_run->isCancelled()) {
        // After a cancel the files still in flight only get their marks: the line keeps saying
        // that the person cancelled, rather than how the connections ended.
        return;
    }
    _status = event.status;
    _speed = event.speed;
    _currentDeviceIndex = receiver;
    _currentDeviceName = _devices.nameFor(_run->addresses()[receiver]);
    _currentFileIndex = file;
    _bytesByTransfer->apply(receiver, file, event);
    recountSentBytes();
    // Later events of other receivers overwrite the status, so the text is also kept in
    // _lastFailure for onRunFinished. An error without a text gets one that names the file.
    if (failed) {
        _errorMessage = event.message.isEmpty() ? tr(QStringLiteral("send_failed_for"),
                                                     {{QStringLiteral("file"), sent.name}})
                                                : event.message;
        _lastFailure = _errorMessage;
    }
    Q_EMIT runChanged();
}

// Marks a file that ended unsent even when no error event told of it. _errorMessage is left as it
// stands.
void SendScreenState::onFileFinished(int, int file, bool sent)
{
    if (sent) {
        return;
    }
    markFailed(_selectedFiles[file].path);
    _status = TransferStatus::error;
    Q_EMIT filesChanged();
    Q_EMIT runChanged();
}

void SendScreenState::onRunFinished(bool allSent)
{
    _run.reset();
    // A file that not every receiver got is not being sent any more.
    for (auto mark = _fileStates.begin(); mark != _fileStates.end(); ++mark) {
        // With one receiver done and the next not reached, a file is still marked sending here and
        // goes back to pending.
        if (mark.value() == FileTransferState::sending) {
            mark.value() = FileTransferState::pending;
        }
    }
    Q_EMIT filesChanged();
    // The source files go only when the whole run succeeded; the setting is read now, so a change
    // made during the run counts.
    if (_deleteAfterSend && allSent) {
        for (const SendFile &file : std::as_const(_selectedFiles)) {
            _context.engine().deleteFile(file.path);
        }
    }
    _isTransferring = false;
    // A status that is already error is kept with its text, for example the cancel notice of
    // _cancelTransfer.
    if (allSent && _status != TransferStatus::error) {
        _status = TransferStatus::completed;
        _progress = 1.0;
    } else if (!allSent && _status != TransferStatus::error) {
        // Another receiver reported after the failure: the end still says what went wrong.
        _status = TransferStatus::error;
        _errorMessage = _lastFailure;
    }
    Q_EMIT runChanged();
    Q_EMIT canStartChanged();
}

void SendScreenState::_cancelTransfer()
{
    if (!_isTransferring) {
        return;
    }
    // State and text are set before cancel(), so if the run finishes within that call,
    // onRunFinished finds the error status and keeps the cancel text.
    _isTransferring = false;
    _status = TransferStatus::error;
    _errorMessage = tr(QStringLiteral("transfer_canceled"));
    Q_EMIT runChanged();
    Q_EMIT canStartChanged();
    if (_run) {
        _run->cancel();
    }
}

QString SendScreenState::statusName() const
{
    // The leading :: picks the free function; without it the name would mean this method.
    return ::statusName(_status);
}

QString SendScreenState::_getStatusText() const
{
    return sendStatusText(_context.currentLanguage(),
                          {_status, _selectedFiles.size(), _currentFileIndex, _currentDeviceIndex,
                           _targetCount, _currentDeviceName, _errorMessage, _isTransferring});
}

QString SendScreenState::_getEtaText() const
{
    return remainingTimeText(_context.currentLanguage(), _status, _speed, _totalBytes, _progress);
}

QString SendScreenState::sentText() const
{
    // The batch is counted once, however many receivers there are, and the sent part is derived
    // from _progress: 0.5 of 200 bytes gives 100 of 200.
    const qint64 batch =
        std::accumulate(_selectedFiles.cbegin(), _selectedFiles.cend(), qint64(0),
                        [](qint64 sum, const SendFile &file) { return sum + file.size; });
    return QStringLiteral("%1 / %2").arg(
        formatBytes(static_cast<qint64>(_progress * static_cast<double>(batch))),
        formatBytes(batch));
}

QString SendScreenState::speedText() const
{
    return formatSpeed(_speed);
}
