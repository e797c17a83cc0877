#pragma once

#include "receive_batch_model.h"
#include "receive_progress.h"
#include "receive_view.h"
#include "request_question.h"
#include "transfer_event.h"
#include "transfer_vocabulary.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppContext;

// The Receive screen's state: the addresses and name it shows, the transfers it follows and the
// connection requests it answers while it exists (AppContext::receiveScreenOpen() is true from
// its construction to its destruction, however the page goes away).
class ReceiveScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // Addresses, best first; the one shown large and in the QR code (empty until known).
    Q_PROPERTY(QStringList ipAddresses READ ipAddresses NOTIFY addressesChanged)
    Q_PROPERTY(QString selectedIp READ selectedIp WRITE setSelectedIp NOTIFY addressesChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY addressesChanged)
    Q_PROPERTY(bool isServerRunning READ isServerRunning NOTIFY viewChanged)
    // Which part of the page shows; Idle is waiting for a sender (idle or server started).
    Q_PROPERTY(Transfer::RunPhase phase READ phase NOTIFY viewChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY viewChanged)
    // The current file's name as shown (deceptive characters escaped) and its size.
    Q_PROPERTY(QString fileName READ fileName NOTIFY viewChanged)
    Q_PROPERTY(QString fileSizeText READ fileSizeText NOTIFY viewChanged)
    // The ring, "{sent} of {total}" and the speed, which change apart from the rest.
    Q_PROPERTY(ReceiveProgress *transferProgress READ transferProgress CONSTANT)
    Q_PROPERTY(bool isPackage READ isPackage NOTIFY viewChanged)
    // The result card's heading and, for a batch, its rows.
    Q_PROPERTY(QString resultHeading READ resultHeading NOTIFY viewChanged)
    Q_PROPERTY(ReceiveBatchModel *batchFiles READ batchFiles CONSTANT)
    // The folder the received files went to, as the result card shows it.
    Q_PROPERTY(QString receivedFolder READ receivedFolderText NOTIFY viewChanged)
    // The request put to the user while this screen is open.
    Q_PROPERTY(RequestQuestion *request READ request CONSTANT)

public:
    // Made by QML: the context is the one its engine serves (AppContext::serve).
    explicit ReceiveScreenState(QObject *parent = nullptr);
    // Tests give the context outright.
    explicit ReceiveScreenState(AppContext &context, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}
    ~ReceiveScreenState() override;

    const ReceiveView &view() const { return _view; }
    const QString &savePath() const { return _savePath; }

    QStringList ipAddresses() const { return _ipAddresses; }
    QString selectedIp() const { return _selectedIp; }
    // Only one of the listed addresses can be chosen.
    void setSelectedIp(const QString &address);
    QString deviceName() const { return _deviceName; }
    bool isServerRunning() const { return _isServerRunning; }
    Transfer::RunPhase phase() const { return Transfer::runPhaseOf(_view.status); }
    QString statusText() const;
    QString fileName() const;
    QString fileSizeText() const;
    ReceiveProgress *transferProgress() { return &*_progress; }
    bool isPackage() const;
    QString resultHeading() const;
    ReceiveBatchModel *batchFiles() { return &_batchFiles; }
    RequestQuestion *request() { return &*_question; }
    // Where the last file was stored; before any, the folder the server was given.
    QString receivedFolder() const;
    QString receivedFolderText() const;

    // The user's answer in the request dialog: answers the request asked about, no other.
    Q_INVOKABLE void respondToHandshake(bool accept);
    // "Cancel" while a file arrives: the connection closes, the unfinished file goes.
    Q_INVOKABLE void cancelReceive();
    // "Show QR Code & Receive More".
    Q_INVOKABLE void receiveMore();
    // Open or "install" one listed file, or the last received one.
    Q_INVOKABLE void openFile(const QString &path);
    Q_INVOKABLE void installFile(const QString &path);
    Q_INVOKABLE void openReceivedFile();
    Q_INVOKABLE void installApp();
    // "Open Folder" on the result card.
    Q_INVOKABLE void openReceivedFolder();

Q_SIGNALS:
    void addressesChanged();
    void viewChanged();
    // A sender waits for the user's answer (request()); the page shows a new dialog.
    void connectionRequested(const QString &senderName, const QString &senderAddress,
                             int fileCount);
    // That request was answered (here or in a notification) or ended: its dialog goes.
    void connectionRequestEnded();
    // A snack bar: opening a file failed (red), a request expired or was answered busy.
    void snackBarRequested(const QString &text, bool error);

private:
    void attach(AppContext &context);
    void setupServer();
    void onTransferEvent(const TransferEvent &event);
    void showError(const QString &message);
    // Tells the page, the progress object and the batch list what changed of the view.
    void publish(bool wholeView);
    void translateTexts();

    AppContext *_context = nullptr;
    QStringList _ipAddresses;
    QString _selectedIp;
    QString _deviceName;
    bool _isServerRunning = false;
    QString _savePath;
    ReceiveView _view;
    // Made once the context is known.
    std::optional<ReceiveProgress> _progress;
    ReceiveBatchModel _batchFiles;
    // Made once the context is known.
    std::optional<RequestQuestion> _question;
};
