/*
 * Drives the Send screen: it tracks the devices heard on the network, collects the batch and runs
 * transfers over both. A run is built from the chosen targets and the files each one still lacks;
 * its signals come back with receiver and file positions, which _runFiles turns into file ids for
 * the marks and deliveries. While a run is on, the selection and the batch are locked and
 * discovery is stopped; endRun() undoes both. Deliveries outlive a run, so the next start sends
 * only the rest, until newly chosen files or clearing the batch reset them.
 */
#include "send_screen_state.h"

#include "app_context.h"
#include "control_characters.h"
#include "file_admission.h"
#include "device_table.h"
#include "file_picker.h"
#include "formatters.h"
#include "ipv4_text.h"
#include "preferences.h"
#include "transfer_service.h"

#include <QDebug>
#include <QFileInfo>
#include <QQmlEngine>

#include <algorithm>

using Transfer::FileMark;

// Leaves the object without a context, which classBegin() supplies when QML creates it. Until
// attach() has run there is no progress object either.
SendScreenState::SendScreenState(QObject *parent)
    : QObject(parent)
{
}

void SendScreenState::classBegin()
{
    attach(*AppContext::of(qmlEngine(this)));
}

SendScreenState::SendScreenState(AppContext &context, QObject *parent)
    : QObject(parent)
{
    attach(context);
}

void SendScreenState::attach(AppContext &context)
{
    _context = &context;
    // Built here and not in the constructor, because it needs the context's language controller.
    _progress.emplace(*context.language());
    _staleDevices.setSingleShot(true);
    // A device still there announces itself every second: by then it has been heard again.
    _staleDevices.setInterval(DeviceTable::expiry + std::chrono::seconds(1));
    connect(&_staleDevices, &QTimer::timeout, this, [this] {
        if (_devices.dropUnconfirmed()) {
            Q_EMIT selectionChanged();
            Q_EMIT canStartChanged();
        }
    });
}

SendScreenState::~SendScreenState()
{
    // A run goes on without the screen; only the back arrow's guard cancels it.
    if (_context) {
        _context->engine().stopDiscovery();
    }
}

QString SendScreenState::tr(const QString &key, const TranslationParams &params) const
{
    return _context->tr(key, params);
}

void SendScreenState::start()
{
    // Read before the connection is made, since onDiscoveryEvent() uses it to skip this device's
    // own announcements.
    _own = OwnAddresses::of(_context->engine());
    // The unique connection keeps a second start() from delivering each event twice.
    connect(&_context->engine(), &TransferService::transferEvents, this,
            &SendScreenState::onDiscoveryEvent, Qt::UniqueConnection);
    startDiscovery();
    loadSettings();
}

void SendScreenState::loadSettings()
{
    _deleteAfterSend = Preferences::open(_context->settingsFile())
                           ->value(Preferences::deleteAfterSend, false)
                           .toBool();
    Q_EMIT deleteAfterSendChanged();
}

void SendScreenState::setDeleteAfterSend(bool value)
{
    // An unchanged value returns before the settings file is opened.
    if (value == _deleteAfterSend) {
        return;
    }
    _deleteAfterSend = value;
    Q_EMIT deleteAfterSendChanged();
    const auto store = Preferences::open(_context->settingsFile());
    store->setValue(Preferences::deleteAfterSend, value);
    // Writes the choice out at once instead of leaving it to a later flush.
    store->sync();
}

// Discovery and the receivers

void SendScreenState::startDiscovery()
{
    _context->engine().startDiscovery();
}

void SendScreenState::onDiscoveryEvent(const TransferEvent &event)
{
    if (_own.isOwn(event)) {
        return;
    }
    bool changed = false;
    if (event.status == TransferStatus::deviceDiscovered) {
        changed = _devices.heard(event.message, event.fileName, !_isManualIp);
    } else if (event.status == TransferStatus::deviceLost) {
        changed = _devices.lost(event.message, event.fileName);
    }
    // Both signals go out together because canStart() reads the selection. The same pair follows
    // every change of it.
    if (changed) {
        Q_EMIT selectionChanged();
        Q_EMIT canStartChanged();
    }
}

void SendScreenState::toggleDevice(const QString &ip)
{
    // The targets of a run are fixed when it starts, so the selection stays as it is until the run
    // ends.
    if (_isTransferring) {
        return;
    }
    _devices.toggle(ip);
    Q_EMIT selectionChanged();
    Q_EMIT canStartChanged();
}

void SendScreenState::toggleSelectAll()
{
    if (_isTransferring) {
        return;
    }
    _devices.toggleAll();
    Q_EMIT selectionChanged();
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

// In manual mode only the typed address counts, even when devices are selected; blank text gives
// an empty list, not a list with an empty address.
QStringList SendScreenState::chosenTargets() const
{
    if (!_isManualIp) {
        return _devices.selected();
    }
    const QString typed = _ipText.trimmed();
    return typed.isEmpty() ? QStringList{} : QStringList{typed};
}

int SendScreenState::unsentFilesCount() const
{
    // Depends on the current targets: with 3 files, one receiver that has all and one that has 1,
    // the answer is 2. Adding a receiver that has nothing makes it 3.
    return _deliveries.missing(chosenTargets(), _files.ids());
}

bool SendScreenState::canStart() const
{
    // The selection counts in manual mode too; startTransfer then asks for the address.
    const bool targets =
        !_devices.selected().isEmpty() || (_isManualIp && !_ipText.trimmed().isEmpty());
    // Resuming with nothing left to send would only make copies.
    return !_files.isEmpty() && targets && (!hasSuccessfulFiles() || unsentFilesCount() > 0);
}

// The batch

void SendScreenState::setFilePicker(FilePicker *picker)
{
    if (picker == _filePicker) {
        return;
    }
    if (_filePicker) {
        // Otherwise a late answer from the replaced picker would still reach this screen.
        disconnect(_filePicker, nullptr, this, nullptr);
    }
    _filePicker = picker;
    if (picker) {
        connect(picker, &FilePicker::chosen, this, &SendScreenState::onChosen);
        connect(picker, &FilePicker::failed, this, &SendScreenState::onPickerFailed);
    }
    Q_EMIT filePickerChanged();
}

void SendScreenState::pickFiles()
{
    pick(false);
}

void SendScreenState::pickFolder()
{
    pick(true);
}

void SendScreenState::pick(bool folder)
{
    if (_isTransferring || _isReadingFiles) {
        return;
    }
    // Hides the panel of an earlier run.
    resetRunFigures();
    // Set before the picker is asked, because onChosen() and onPickerFailed() ignore an answer
    // when no reading is under way.
    setReadingFiles(true);
    if (!_filePicker) {
        // With no picker an empty choice takes the usual way out, which clears the reading state
        // again.
        onChosen({});
        return;
    }
    _filePicker->pick(folder);
}

void SendScreenState::onChosen(const QStringList &paths)
{
    // Lets one pick take in one answer: the flag is cleared once the first has been handled.
    if (!_isReadingFiles) {
        return;
    }
    QList<QUrl> urls;
    for (const QString &path : paths) {
        urls.append(QUrl::fromLocalFile(path));
    }
    takeInChosen(admit(urls));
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
    const QList<SendFile> chosen = admit(urls);
    // A drop in which every file was refused leaves the figures of the last run on the panel.
    if (!chosen.isEmpty()) {
        resetRunFigures();
        takeInChosen(chosen);
    }
}

// Refusals do not hold back the rest: the admitted files are returned, and the reasons for the
// others go into one message, a line each.
QList<SendFile> SendScreenState::admit(const QList<QUrl> &urls)
{
    const FileAdmission admission = admitFiles(urls, _context->currentLanguage());
    if (!admission.refusals.isEmpty()) {
        Q_EMIT snackBarRequested(admission.refusals.join(QLatin1Char('\n')), true);
    }
    return admission.files;
}

void SendScreenState::takeInChosen(const QList<SendFile> &chosen)
{
    // An empty choice, such as a closed dialog, leaves the marks, the deliveries and the undo
    // offer as they are.
    if (chosen.isEmpty()) {
        return;
    }
    // The offer may hold deliveries of the batch before this point, which must not come back once
    // they are cleared below.
    dropUndo();
    _files.add(chosen);
    // Marks of an earlier run go: the next run is a new start, to every receiver.
    _files.setAllMarks(FileMark::Pending);
    // This forgets the batch ids too, so the next run does not continue an earlier batch at any
    // receiver.
    _deliveries.clear();
    _identityAtSend.clear();
    Q_EMIT batchChanged();
    Q_EMIT canStartChanged();
}

void SendScreenState::setReadingFiles(bool reading)
{
    if (reading != _isReadingFiles) {
        _isReadingFiles = reading;
        Q_EMIT isReadingFilesChanged();
    }
}

void SendScreenState::setTransferring(bool transferring)
{
    if (transferring != _isTransferring) {
        _isTransferring = transferring;
        Q_EMIT isTransferringChanged();
        Q_EMIT canStartChanged();
    }
}

void SendScreenState::resetRunFigures()
{
    _progress->reset(_files.count(), _files.totalBytes());
}

void SendScreenState::removeFile(int index)
{
    if (_isTransferring || index < 0 || index >= _files.count()) {
        return;
    }
    const QString name = _files.rows().at(index).name();
    // The deliveries are kept: they go by file id, and an undone removal brings the same ids back.
    SendBatchModel::Removal removal = _files.removeAt(index);
    Q_EMIT batchChanged();
    Q_EMIT canStartChanged();
    offerUndo(std::move(removal),
              tr(QStringLiteral("file_removed_from_batch"),
                 {{QStringLiteral("name"), ControlCharacters::escaped(name)}}));
}

void SendScreenState::clearAll()
{
    if (_isTransferring || _files.isEmpty()) {
        return;
    }
    SendBatchModel::Removal removal = _files.clear();
    // Copied before the clearing, so that an undo can bring back what each receiver already had.
    const SendDeliveries deliveries = _deliveries;
    _deliveries.clear();
    _identityAtSend.clear();
    resetRunFigures();
    Q_EMIT batchChanged();
    Q_EMIT canStartChanged();
    offerUndo(std::move(removal), tr(QStringLiteral("batch_cleared")));
    _undo->deliveries = deliveries;
}

void SendScreenState::undoRemoval()
{
    if (_isTransferring || !_undo) {
        return;
    }
    // Moved out first, because dropUndo() destroys the stored offer.
    const PendingUndo undo = std::move(*_undo);
    dropUndo();
    _files.restore(undo.removal);
    // Only clearAll() stores deliveries. After the removal of a single row the current ones are
    // still right and stay.
    if (undo.deliveries) {
        _deliveries = *undo.deliveries;
    }
    resetRunFigures();
    Q_EMIT batchChanged();
    Q_EMIT canStartChanged();
}

void SendScreenState::offerUndo(SendBatchModel::Removal removal, const QString &text)
{
    // Replaces an earlier offer, so only the latest removal can be undone.
    _undo = PendingUndo{std::move(removal), {}};
    Q_EMIT canUndoChanged();
    Q_EMIT undoOffered(text);
}

void SendScreenState::dropUndo()
{
    if (_undo) {
        _undo.reset();
        Q_EMIT canUndoChanged();
    }
}

QString SendScreenState::totalSize() const
{
    return formatBytes(_files.totalBytes());
}

// The run

void SendScreenState::startTransfer()
{
    if (_isTransferring) {
        return;
    }
    if (_isManualIp) {
        const QString typed = _ipText.trimmed();
        // The field asks for the shape of an address only: a group above 255 is left for the
        // connection to refuse.
        if (!typed.isEmpty() && !Ipv4Text::reads(typed, Ipv4Text::Form::shaped)) {
            // A malformed address is reported before an empty batch. A blank one passes this check
            // and ends in the message about choosing a device or address.
            Q_EMIT snackBarRequested(tr(QStringLiteral("please_valid_ip")), true);
            return;
        }
    }
    const QStringList targets = chosenTargets();
    if (_files.isEmpty()) {
        Q_EMIT snackBarRequested(tr(QStringLiteral("please_select_files")), true);
        return;
    }
    if (targets.isEmpty()) {
        Q_EMIT snackBarRequested(tr(QStringLiteral("please_select_device_or_ip")), true);
        return;
    }
    runTransfer(targets);
}

void SendScreenState::runTransfer(const QStringList &targets)
{
    const QList<SendFile> files = _files.files();
    // The run speaks of files by position in this list. The ids stay valid for looking up marks
    // even if the batch is edited while a cancelled run is still finishing.
    _runFiles = _files.ids();
    // One list of positions per target, in the same order: for ids 7, 8 and 9 and a receiver that
    // has 8, the plan is 0 and 2.
    const QList<QList<int>> plans = _deliveries.plans(targets, _runFiles);
    QList<SendTarget> receivers;
    for (const QString &ip : targets) {
        receivers.append({ip, _devices.nameFor(ip)});
    }
    _failed.clear();
    _lastFailure.clear();
    _waitingReceivers.clear();
    // What some receiver still lacks starts again; what all have keeps its mark.
    for (const quint64 id : std::as_const(_runFiles)) {
        if (!_deliveries.everyoneHas(targets, id)) {
            _files.setMark(id, FileMark::Pending);
        }
    }

    // A cancelled run may still be finishing; it speaks to this screen no more.
    const std::shared_ptr<SendRun> earlier = std::move(_run);
    if (earlier) {
        disconnect(earlier.get(), nullptr, this, nullptr);
    }
    // Each receiver gets the rest under the batch id it already knows, so that it keeps the
    // rest with what it has (in the same folder).
    QStringList batchIds;
    for (const QString &ip : targets) {
        // Empty for a receiver that has not been sent this batch, and added all the same, so that
        // the ids stay parallel to the targets.
        batchIds.append(_deliveries.batchIdOf(ip));
    }
    _run = SendRun::create(_context->engine(), files, receivers, plans, batchIds);

    // A removal undone after this start could put back deliveries older than those the run
    // records.
    dropUndo();
    setTransferring(true);
    // Taking the first receiver needs a non-empty list, which startTransfer() has checked.
    _progress->begin(files.size(), _files.totalBytes(), _run->progress().runTotal(),
                     targets.size(), receivers.first().name);
    _context->engine().stopDiscovery();
    // With discovery stopped no device can be heard, so the timer would drop devices that are
    // still there.
    _staleDevices.stop();

    for (qsizetype receiver = 0; receiver < targets.size(); ++receiver) {
        // Noted before anything is sent, so that a run that breaks off can still be continued
        // under the same ids.
        _deliveries.setBatchId(targets[receiver], _run->batchIds().at(receiver));
    }
    connect(_run.get(), &SendRun::fileStarting, this, &SendScreenState::onFileStarting);
    connect(_run.get(), &SendRun::fileEvent, this, &SendScreenState::onFileEvent);
    connect(_run.get(), &SendRun::fileFinished, this, &SendScreenState::onFileFinished);
    connect(_run.get(), &SendRun::finished, this, &SendScreenState::onRunFinished);
    // Started last, once the signals are connected, so that no early event is missed. The earlier
    // run is handed over with it.
    _run->start(earlier);
}

void SendScreenState::setMark(quint64 id, FileMark mark)
{
    // A file that failed on one receiver stays failed whatever the others report.
    if (_failed.contains(id) && mark != FileMark::Failed) {
        return;
    }
    if (mark == FileMark::Failed) {
        _failed.insert(id);
    }
    // Compared before the new mark is set, since markOf() must still give the old one. Only
    // gaining or losing Sent is announced.
    const bool summaryChanges = (mark == FileMark::Sent) != (_files.markOf(id) == FileMark::Sent);
    _files.setMark(id, mark);
    if (summaryChanges) {
        Q_EMIT canStartChanged();
    }
}

void SendScreenState::onFileStarting(int receiver, int file)
{
    // The file as its send begins; deleted after the run only if every send found it so.
    const quint64 id = _runFiles.at(file);
    const std::optional<FileIdentity> now = FileIdentity::of(_run->files().at(file).path);
    if (const auto known = _identityAtSend.constFind(id); known == _identityAtSend.cend()) {
        _identityAtSend.insert(id, now);
    } else if (*known != now) {
        // Once emptied, the entry stays empty: a later send that finds the file compares unequal
        // and empties it again. Resumed runs keep these entries too, so a change between two runs
        // also counts.
        _identityAtSend[id] = std::nullopt;
    }
    setMark(_runFiles.at(file), FileMark::Sending);
    _progress->moveTo(receiver, _devices.nameFor(_run->addresses().at(receiver)), file,
                      TransferStatus::connecting);
}

void SendScreenState::onFileEvent(int receiver, int file, const TransferEvent &event)
{
    const quint64 id = _runFiles.at(file);
    const QString &address = _run->addresses().at(receiver);
    if (event.status == TransferStatus::completed) {
        // Recorded before the check for a cancel, so a file that still got through is not sent
        // again on resuming.
        _deliveries.record(address, id);
        // With two receivers the first completion does not make the file Sent; the second does.
        if (_deliveries.everyoneHas(_run->addresses(), id)) {
            setMark(id, FileMark::Sent);
        }
    } else if (event.status == TransferStatus::error) {
        setMark(id, FileMark::Failed);
    }
    if (_run->isCancelled()) {
        // After a cancel the files still in flight only get their marks: the line keeps saying
        // that the person cancelled, rather than how the connections ended.
        return;
    }
    // The first receiver that stopped taking data is named until it takes some again.
    if (event.status == TransferStatus::transferring && event.message == transferStalledMessage) {
        _waitingReceivers.insert(receiver);
    } else {
        // Any other event from this receiver, whether data, completion or an error, ends its
        // waiting.
        _waitingReceivers.remove(receiver);
    }
    if (_waitingReceivers.isEmpty()) {
        _progress->setWaiting(-1, {});
    } else {
        // The lowest position is named: if receivers 2 and 0 both wait, the line shows 0, and then
        // 2 once 0 goes on.
        const int waiting = *std::min_element(_waitingReceivers.cbegin(), _waitingReceivers.cend());
        _progress->setWaiting(waiting, _devices.nameFor(_run->addresses().at(waiting)));
    }
    _progress->moveTo(receiver, _devices.nameFor(address), file, event.status);
    _progress->update(event.status, event.speed, _run->progress().sentBytes(),
                      _run->progress().progress());
    if (event.status == TransferStatus::error) {
        // An error without a text gets one that names the file, so the line is not left blank.
        _lastFailure = event.message.isEmpty()
                           ? tr(QStringLiteral("send_failed_for"),
                                {{QStringLiteral("file"), _run->files().at(file).name}})
                           : event.message;
        _progress->fail(_lastFailure);
    }
}

void SendScreenState::onFileFinished(int, int file, bool sent)
{
    if (sent) {
        return;
    }
    setMark(_runFiles.at(file), FileMark::Failed);
    if (!_run->isCancelled()) {
        // Events from other receivers may have replaced the error status since, so it is set again
        // with the message already held.
        _progress->fail(_progress->errorMessage());
    }
}

void SendScreenState::onRunFinished(bool allSent)
{
    const QList<SendFile> files = _run->files();
    // A cancelled run ended for the screen when the person cancelled it.
    const bool cancelled = _run->isCancelled();
    _run.reset();
    // A file that not every receiver got is not being sent any more.
    for (const quint64 id : std::as_const(_runFiles)) {
        // Sent and Failed marks stand; only files left in the middle go back to waiting.
        if (_files.markOf(id) == FileMark::Sending) {
            _files.setMark(id, FileMark::Pending);
        }
    }
    // What counts is that everything arrived, so this does not ask whether the run was cancelled.
    if (_deleteAfterSend && allSent) {
        deleteSentFiles(files);
    }
    if (!cancelled) {
        // Skipped after a cancel, since cancelTransfer() has already called endRun() and its
        // message has to stay.
        endRun();
        _progress->finish(allSent, _lastFailure);
    }
}

void SendScreenState::deleteSentFiles(const QList<SendFile> &files)
{
    // Only what was sent: a file written to or replaced since its send began stays.
    QStringList kept;
    for (qsizetype index = 0; index < files.size(); ++index) {
        // An id with no recorded identity gives an empty value, which is treated as changed, so
        // the file is kept.
        const std::optional<FileIdentity> sent = _identityAtSend.value(_runFiles.at(index));
        QString error;
        const RemovalOutcome outcome =
            sent ? removeIfUnchanged(files[index].path, *sent, &error) : RemovalOutcome::changed;
        if (outcome == RemovalOutcome::changed) {
            kept.append(files[index].name);
        } else if (outcome == RemovalOutcome::failed) {
            // A failed deletion is only logged; the message on screen names just the files kept
            // because they changed.
            qInfo().noquote() << QLatin1String("Failed to delete file: ") + error;
        }
    }
    if (!kept.isEmpty()) {
        Q_EMIT snackBarRequested(
            tr(QStringLiteral("files_kept_after_send"),
               {{QStringLiteral("names"), kept.join(QStringLiteral(", "))}}),
            true);
    }
}

void SendScreenState::cancelTransfer()
{
    if (!_isTransferring) {
        return;
    }
    // The line is set at once, and onFileEvent() leaves it alone when the run is cancelled. The
    // screen is free again without waiting for the connections to close.
    _progress->cancel(tr(QStringLiteral("transfer_canceled")));
    if (_run) {
        _run->cancel();
    }
    endRun();
}

void SendScreenState::endRun()
{
    // Cleared with the waiting name on the line, so that neither carries over into the next run.
    _waitingReceivers.clear();
    _progress->setWaiting(-1, {});
    setTransferring(false);
    // Listening again: who went away during the run leaves the list, the others stay chosen.
    _devices.startConfirming();
    startDiscovery();
    // Started after discovery, so that the devices get the full interval to be heard before the
    // unconfirmed ones are dropped.
    _staleDevices.start();
}
