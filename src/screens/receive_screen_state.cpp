/*
 * Follows the transfers shown on a Receive page. Construction raises the open flag, subscribes to
 * engine events and then starts the server. Events pass through applyReceiveEvent() into _view,
 * and the text getters compute their result from _view at each read, so a change to it must be
 * followed by viewChanged to reach the page. The user's answer to a request travels back through
 * the engine's event queue.
 */
#include "receive_screen_state.h"

#include "app_context.h"
#include "formatters.h"
#include "receive_screen_flag.h"
#include "transfer_service.h"

#include <QDir>
#include <QVariantMap>

#include <cmath>
#include <exception>

// Dereferences the current context, so one must exist before QML creates this object.
ReceiveScreenState::ReceiveScreenState(QObject *parent)
    : ReceiveScreenState(*AppContext::current(), parent)
{
}

ReceiveScreenState::ReceiveScreenState(AppContext &context, QObject *parent)
    : QObject(parent)
    , _context(context)
{
    // The flag and the connections come before setupServer(), so an event raised while the server
    // starts already reaches this screen and is not taken for Home's.
    ReceiveScreen::setOpen(true);
    connect(&_context.engine(), &TransferService::transferEvents, this,
            &ReceiveScreenState::onTransferEvent);
    // Texts follow the language.
    connect(_context.language(), &LanguageController::currentLanguageChanged, this,
            &ReceiveScreenState::viewChanged);
    setupServer();
}

ReceiveScreenState::~ReceiveScreenState()
{
    ReceiveScreen::setOpen(false);
}

// The addresses and the name are published first and stay visible even when the server cannot
// start. Each failure leaves _isServerRunning false.
void ReceiveScreenState::setupServer()
{
    TransferService &engine = _context.engine();
    _ipAddresses = engine.getIpAddresses();
    // With no addresses, value(0) gives an empty string instead of reading past the end.
    _selectedIp = _ipAddresses.value(0);
    _deviceName = engine.getDeviceName();
    Q_EMIT addressesChanged();
    try {
        _savePath = engine.getSaveDirectory();
        // An unknown save folder is not shown as an error: the status stays as it is and no server
        // is started.
        if (_savePath.isEmpty()) {
            return;
        }
        // mkpath() also succeeds when the folder already exists.
        if (!QDir().mkpath(_savePath)) {
            showError(QStringLiteral("Exception: Cannot create folder ") + _savePath);
            return;
        }
        if (!engine.startServer(_savePath)) {
            showError(_context.tr(QStringLiteral("server_start_failed")));
            return;
        }
    } catch (const std::exception &error) {
        showError(QString::fromUtf8(error.what()));
        return;
    }
    _isServerRunning = true;
    // An event may have moved the screen on already; that status stays.
    if (_view.status == TransferStatus::idle) {
        _view.status = TransferStatus::serverStarted;
    }
    Q_EMIT viewChanged();
}

// The message field has two uses: error text here, and the path of the stored file after a
// completed transfer, which openReceivedFile() and installApp() read.
void ReceiveScreenState::showError(const QString &message)
{
    _view.status = TransferStatus::error;
    _view.message = message;
    Q_EMIT viewChanged();
}

void ReceiveScreenState::onTransferEvent(const TransferEvent &event)
{
    switch (applyReceiveEvent(_view, event)) {
    case ReceiveEventEffect::ignored:
        return;
    case ReceiveEventEffect::connectionRequest:
        // For a connection request, event.fileName carries the sender's name, not that of a file.
        Q_EMIT connectionRequested(event.fileName, event.senderAddress, event.batchCount);
        return;
    case ReceiveEventEffect::applied:
        Q_EMIT viewChanged();
        return;
    }
}

void ReceiveScreenState::setSelectedIp(const QString &address)
{
    if (address == _selectedIp || !_ipAddresses.contains(address)) {
        return;
    }
    _selectedIp = address;
    Q_EMIT addressesChanged();
}

bool ReceiveScreenState::isWaiting() const
{
    return _view.status == TransferStatus::idle || _view.status == TransferStatus::serverStarted;
}

QString ReceiveScreenState::statusText() const
{
    return receiveStatusText(_context.currentLanguage(), _view, _deviceName);
}

QString ReceiveScreenState::fileSizeText() const
{
    return formatBytes(_view.fileSize);
}

QString ReceiveScreenState::bytesOfTotalText() const
{
    // Progress is a fraction of the current file. Half of 1001 bytes is 500.5 and is shown as 500:
    // rounding down keeps an unfinished file from being shown as complete.
    const auto sent = static_cast<qint64>(std::floor(_view.progress * _view.fileSize));
    return _context.tr(QStringLiteral("bytes_of_total"),
                       {{"sent", formatBytes(sent)}, {"total", formatBytes(_view.fileSize)}});
}

QString ReceiveScreenState::speedText() const
{
    return formatSpeed(_view.speed);
}

bool ReceiveScreenState::isPackage() const
{
    return isPackageFileName(_view.fileName);
}

QString ReceiveScreenState::resultHeading() const
{
    // An empty batch list and a single file share the singular heading; the count appears from two
    // files on.
    const auto count = _view.batchFiles.size();
    return count < 2 ? _context.tr(QStringLiteral("file_received"))
                     : _context.tr(QStringLiteral("files_received_count"),
                                   {{"count", QString::number(count)}});
}

QVariantList ReceiveScreenState::batchFileRows() const
{
    QVariantList rows;
    rows.reserve(_view.batchFiles.size());
    for (const ReceivedRecord &record : _view.batchFiles) {
        rows.append(QVariantMap{
            {QStringLiteral("name"),
             record.name.isEmpty() ? _context.tr(QStringLiteral("unnamed_file")) : record.name},
            {QStringLiteral("size"), formatBytes(record.size)},
            {QStringLiteral("path"), record.path},
            {QStringLiteral("isPackage"), isPackageFileName(record.name)},
        });
    }
    return rows;
}

void ReceiveScreenState::respondToHandshake(bool accept)
{
    // From the event loop, not from inside the click that answered: the engine goes on with the
    // transfer right away.
    TransferService *const engine = &_context.engine();
    // The lambda captures the engine and not this object, so the answer still arrives if the page
    // closes first. With the engine as receiver, Qt drops the call if the engine is destroyed
    // before it runs.
    QMetaObject::invokeMethod(
        engine, [engine, accept] { engine->respondToHandshake(accept); }, Qt::QueuedConnection);
}

// Only the view is reset; the server and the addresses are left as they are.
void ReceiveScreenState::receiveMore()
{
    resetForNextTransfer(_view);
    Q_EMIT viewChanged();
}

void ReceiveScreenState::openFile(const QString &path)
{
    if (path.isEmpty()) {
        return;
    }
    try {
        // Failure can come two ways: as a result passed to the callback, or as an exception from
        // open() itself, caught below. Both end in a red snack bar.
        _context.fileOpener().open(path, this, [this](const OpenResult &result) {
            if (!result.success) {
                Q_EMIT snackBarRequested(
                    _context.tr(QStringLiteral("cannot_open_file"), {{"message", result.message}}),
                    true);
            }
        });
    } catch (const std::exception &error) {
        Q_EMIT snackBarRequested(_context.tr(QStringLiteral("error_opening_file"),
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
    if (!_context.engine().installApk()) {
        openFile(path);
    }
}

// Before a file has been received the message may be empty, and openFile() ignores an empty path.
void ReceiveScreenState::openReceivedFile()
{
    openFile(_view.message);
}

void ReceiveScreenState::installApp()
{
    installFile(_view.message);
}
