/*
 * Joins the transfer engine to the Receive page. attach() makes the parts that need the context,
 * wires the engine's signals and starts the server. From then on each event goes to
 * onTransferEvent(), where the question may take it first; otherwise the rules of
 * applyReceiveEvent() change _view, and publish() tells the page as much as changed. Nearly all
 * texts are worked out from _view when read, so viewChanged is what keeps them current.
 */
#include "receive_screen_state.h"

#include "app_context.h"
#include "control_characters.h"
#include "formatters.h"
#include "incoming_request.h"
#include "received_file.h"
#include "request_event.h"
#include "transfer_service.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QQmlEngine>

#include <exception>

// Leaves _context null and both optionals empty. The getters that dereference them may be used
// only after attach() has run, which for an object made by QML is in classBegin().
ReceiveScreenState::ReceiveScreenState(QObject *parent)
    : QObject(parent)
    , _batchFiles(this)
{
}

void ReceiveScreenState::classBegin()
{
    // QML calls this before it sets any property of the object, so bindings on transferProgress
    // and request find both optionals filled.
    attach(*AppContext::of(qmlEngine(this)));
}

ReceiveScreenState::ReceiveScreenState(AppContext &context, QObject *parent)
    : QObject(parent)
    , _batchFiles(this)
{
    attach(context);
}

void ReceiveScreenState::attach(AppContext &context)
{
    _context = &context;
    // Both optionals are filled before the first connection and before setupServer(), because the
    // slots and publish() dereference them.
    _progress.emplace(context, this);
    _question.emplace(context);
    connect(&*_question, &RequestQuestion::note, this, &ReceiveScreenState::snackBarRequested);
    connect(&*_question, &RequestQuestion::closed, this,
            &ReceiveScreenState::connectionRequestEnded);
    _context->setReceiveScreenOpen(true);
    connect(&_context->engine(), &TransferService::transferEvents, this,
            &ReceiveScreenState::onTransferEvent);
    connect(&_context->engine(), &TransferService::requestAsked, this,
            [this](IncomingRequest *request) {
                // The question gets the request before the signal goes out, so a dialog opened by
                // connectionRequested already finds it in request().
                _question->ask(request);
                const RequestEvents::Request &facts = request->facts();
                Q_EMIT connectionRequested(facts.senderName, facts.senderAddress,
                                           facts.batch.batchCount);
            });
    // Texts follow the language.
    connect(_context->language(), &LanguageController::currentLanguageChanged, this,
            &ReceiveScreenState::translateTexts);
    // Called once by hand: the signal above tells only of later switches, and the batch list needs
    // its text for unnamed files from the start.
    translateTexts();
    setupServer();
}

ReceiveScreenState::~ReceiveScreenState()
{
    // Nobody is left to answer its question: the sender hears so now, not after the wait.
    if (!_context) {
        // Without a context attach() never ran: _question is empty and the context was never told
        // that the screen is open.
        return;
    }
    if (_question->isAsking()) {
        _question->answer(false);
    }
    _context->setReceiveScreenOpen(false);
}

void ReceiveScreenState::setupServer()
{
    TransferService &engine = _context->engine();
    _ipAddresses = engine.getIpAddresses();
    // value(0) gives an empty string for an empty list, where first() would not be allowed.
    _selectedIp = _ipAddresses.value(0);
    _deviceName = engine.getDeviceName();
    // Sent before the server is started, so the addresses and the name show even when one of the
    // returns below is taken.
    Q_EMIT addressesChanged();
    const ReceivingStart receiving = _context->startReceiving();
    if (!receiving.folderError.isEmpty()) {
        showError(receiving.folderError);
        return;
    }
    _savePath = receiving.folder;
    if (_savePath.isEmpty()) {
        return;
    }
    if (!receiving.running) {
        showError(_context->tr(QStringLiteral("server_start_failed")));
        return;
    }
    // A chosen folder that went is never made again behind the user's back: the server runs
    // all the same, and each request says why nothing can be stored.
    const QString folderProblem = ReceivedFile::creationProblem(_savePath);
    if (!folderProblem.isEmpty()) {
        // Set before showError(), whose viewChanged also makes the page read isServerRunning
        // again.
        _isServerRunning = true;
        showError(folderProblem);
        return;
    }
    _isServerRunning = true;
    // An event may have moved the screen on already; that status stays.
    if (_view.status == TransferStatus::idle) {
        _view.status = TransferStatus::serverStarted;
    }
    Q_EMIT viewChanged();
}

void ReceiveScreenState::showError(const QString &message)
{
    _view.status = TransferStatus::error;
    _view.message = message;
    Q_EMIT viewChanged();
}

void ReceiveScreenState::onTransferEvent(const TransferEvent &event)
{
    // Taken before the event can change _view; it is what onlyProgressMoved() compares with
    // afterwards.
    const ReceiveView before = withoutBatchFiles(_view);
    // An event the question takes ends here. One that is no request, or that the question leaves,
    // goes on to the rules of the view.
    if (const std::optional<RequestEvents::Request> request = RequestEvents::decode(event);
        request && _question->take(*request)) {
        return;
    }
    switch (applyReceiveEvent(_view, event)) {
    case ReceiveEventEffect::ignored:
        return;
    case ReceiveEventEffect::cancelled:
        publish(true);
        Q_EMIT snackBarRequested(_context->tr(QStringLiteral("receive_cancelled")), false);
        return;
    case ReceiveEventEffect::applied:
        // A step from 40 % to 41 % of the same file reaches only _progress; a new file name or
        // status also sends viewChanged.
        publish(!onlyProgressMoved(before, _view));
        return;
    }
}

void ReceiveScreenState::publish(bool wholeView)
{
    // Passed on every time, whatever wholeView says: set() itself drops equal values.
    _progress->set(_view.progress, _view.speed, _view.fileSize);
    if (wholeView) {
        _batchFiles.setRecords(_view.batchFiles, _view.batchGeneration);
        Q_EMIT viewChanged();
    }
}

void ReceiveScreenState::translateTexts()
{
    _batchFiles.setUnnamedText(_context->tr(QStringLiteral("unnamed_file")));
    // _view is unchanged here, but texts such as statusText and resultHeading are translated when
    // read, so the page has to read them again.
    Q_EMIT viewChanged();
}

void ReceiveScreenState::setSelectedIp(const QString &address)
{
    if (address == _selectedIp || !_ipAddresses.contains(address)) {
        return;
    }
    _selectedIp = address;
    Q_EMIT addressesChanged();
}

QString ReceiveScreenState::statusText() const
{
    return receiveStatusText(_context->currentLanguage(), _view, _deviceName);
}

QString ReceiveScreenState::fileSizeText() const
{
    return formatBytes(_view.fileSize);
}

QString ReceiveScreenState::fileName() const
{
    return ControlCharacters::escaped(_view.fileName);
}

bool ReceiveScreenState::isPackage() const
{
    return isPackageFileName(_view.fileName);
}

QString ReceiveScreenState::resultHeading() const
{
    const auto count = _view.batchFiles.size();
    // An empty list and a single file share the singular heading; three files give
    // files_received_count with 3.
    return count < 2 ? _context->tr(QStringLiteral("file_received"))
                     : _context->tr(QStringLiteral("files_received_count"),
                                    {{"count", QString::number(count)}});
}

void ReceiveScreenState::respondToHandshake(bool accept)
{
    _question->answer(accept);
}

void ReceiveScreenState::cancelReceive()
{
    if (phase() != Transfer::RunPhase::Transferring) {
        return;
    }
    // From the event loop, not from inside the click: the engine's handler ends right away.
    const QPointer<ReceiveScreenState> self(this);
    // The engine is the context object, so Qt drops the queued call if the engine goes first. The
    // screen may go first too, which is why the lambda holds a QPointer and not this.
    QMetaObject::invokeMethod(
        &_context->engine(),
        [self] {
            // Here the view is changed only when the engine had nothing to cancel. If the last
            // file was completed while the call was queued, endCancelledTransfer() simply shows
            // that file's result again.
            if (self && !self->_context->engine().cancelReceive()) {
                // Between two files of a batch nothing flows to cancel: the screen stops
                // following the batch all the same.
                endCancelledTransfer(self->_view);
                self->publish(true);
            }
        },
        Qt::QueuedConnection);
}

void ReceiveScreenState::receiveMore()
{
    resetForNextTransfer(_view);
    publish(true);
}

void ReceiveScreenState::openFile(const QString &path)
{
    if (path.isEmpty()) {
        return;
    }
    try {
        // Failure can come in two ways, as a result without success or as an exception thrown by
        // open() itself; both end in a red snack bar.
        _context->fileOpener().open(path, this, [this](const OpenResult &result) {
            if (!result.success) {
                Q_EMIT snackBarRequested(
                    _context->tr(QStringLiteral("cannot_open_file"), {{"message", result.message}}),
                    true);
            }
        });
    } catch (const std::exception &error) {
        Q_EMIT snackBarRequested(_context->tr(QStringLiteral("error_opening_file"),
                                              {{"message", QString::fromUtf8(error.what())}}),
                                 true);
    }
}

void ReceiveScreenState::installFile(const QString &path)
{
    if (path.isEmpty()) {
        return;
    }
    // The desktop installs nothing: the file opens with its default application instead.
    if (!_context->engine().installApk()) {
        openFile(path);
    }
}

QString ReceiveScreenState::receivedFolder() const
{
    // The status is checked first because message is a path only after completed; under error it
    // is a text. A file stored as /in/a.txt gives /in.
    if (_view.status == TransferStatus::completed && !_view.message.isEmpty()) {
        return QFileInfo(_view.message).absolutePath();
    }
    return _savePath;
}

QString ReceiveScreenState::receivedFolderText() const
{
    // For display only: the escaped text may differ from the real path, so opening the folder uses
    // receivedFolder().
    return ControlCharacters::escaped(QDir::toNativeSeparators(receivedFolder()));
}

void ReceiveScreenState::openReceivedFolder()
{
    // The batch's files selected in the file manager, where it can do that.
    QStringList stored;
    for (const ReceivedRecord &record : std::as_const(_view.batchFiles)) {
        if (!record.path.isEmpty()) {
            stored.append(record.path);
        }
    }
    // With no stored path the fallback runs at once. It asks for receivedFolder() when it runs,
    // not now, so it opens the folder valid at that moment.
    _context->showInFolder(stored, this, [this] { openFile(receivedFolder()); });
}

void ReceiveScreenState::openReceivedFile()
{
    // Relies on message being the stored file's path, which holds while the status is completed.
    openFile(_view.message);
}

void ReceiveScreenState::installApp()
{
    installFile(_view.message);
}
