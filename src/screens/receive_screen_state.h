#pragma once

#include "receive_view.h"
#include "transfer_event.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class AppContext;

// The Receive screen's state: the addresses and name it shows, the transfers it follows and the
// connection requests it answers while it exists (ReceiveScreen::isOpen() is true from its
// construction to its destruction, however the page goes away).
class ReceiveScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Addresses, best first; the one shown large and in the QR code (empty until known).
    Q_PROPERTY(QStringList ipAddresses READ ipAddresses NOTIFY addressesChanged)
    Q_PROPERTY(QString selectedIp READ selectedIp WRITE setSelectedIp NOTIFY addressesChanged)
    Q_PROPERTY(QString deviceName READ deviceName NOTIFY addressesChanged)
    Q_PROPERTY(bool isServerRunning READ isServerRunning NOTIFY viewChanged)
    // Which part of the page shows: waiting (idle or server started), transferring, completed.
    Q_PROPERTY(bool isWaiting READ isWaiting NOTIFY viewChanged)
    Q_PROPERTY(bool isTransferring READ isTransferring NOTIFY viewChanged)
    Q_PROPERTY(bool isCompleted READ isCompleted NOTIFY viewChanged)
    // The status line then reads as a failure.
    Q_PROPERTY(bool isError READ isError NOTIFY viewChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY viewChanged)
    Q_PROPERTY(double progress READ progress NOTIFY viewChanged)
    Q_PROPERTY(QString fileName READ fileName NOTIFY viewChanged)
    Q_PROPERTY(QString fileSizeText READ fileSizeText NOTIFY viewChanged)
    // "{sent} of {total}" of the current file, and its speed.
    Q_PROPERTY(QString bytesOfTotalText READ bytesOfTotalText NOTIFY viewChanged)
    Q_PROPERTY(QString speedText READ speedText NOTIFY viewChanged)
    Q_PROPERTY(bool isPackage READ isPackage NOTIFY viewChanged)
    // The result card's heading and, for a batch, its rows: name, size (text), path, isPackage.
    Q_PROPERTY(QString resultHeading READ resultHeading NOTIFY viewChanged)
    Q_PROPERTY(QVariantList batchFiles READ batchFileRows NOTIFY viewChanged)

public:
    explicit ReceiveScreenState(QObject *parent = nullptr);
    // Tests give the context outright.
    explicit ReceiveScreenState(AppContext &context, QObject *parent = nullptr);
    ~ReceiveScreenState() override;

    const ReceiveView &view() const { return _view; }
    const QString &savePath() const { return _savePath; }

    QStringList ipAddresses() const { return _ipAddresses; }
    QString selectedIp() const { return _selectedIp; }
    // Only one of the listed addresses can be chosen.
    void setSelectedIp(const QString &address);
    QString deviceName() const { return _deviceName; }
    bool isServerRunning() const { return _isServerRunning; }
    bool isWaiting() const;
    bool isTransferring() const { return _view.status == TransferStatus::transferring; }
    bool isCompleted() const { return _view.status == TransferStatus::completed; }
    bool isError() const { return _view.status == TransferStatus::error; }
    QString statusText() const;
    double progress() const { return _view.progress; }
    QString fileName() const { return _view.fileName; }
    QString fileSizeText() const;
    QString bytesOfTotalText() const;
    QString speedText() const;
    bool isPackage() const;
    QString resultHeading() const;
    QVariantList batchFileRows() const;

    // The user's answer in the request dialog.
    Q_INVOKABLE void respondToHandshake(bool accept);
    // "Show QR Code & Receive More".
    Q_INVOKABLE void receiveMore();
    // Open or "install" one listed file, or the last received one.
    Q_INVOKABLE void openFile(const QString &path);
    Q_INVOKABLE void installFile(const QString &path);
    Q_INVOKABLE void openReceivedFile();
    Q_INVOKABLE void installApp();

Q_SIGNALS:
    void addressesChanged();
    void viewChanged();
    // A sender waits for the user's answer (respondToHandshake).
    void connectionRequested(const QString &senderName, const QString &senderAddress,
                             int fileCount);
    // A red snack bar: opening a file failed.
    void snackBarRequested(const QString &text, bool error);

private:
    void setupServer();
    void onTransferEvent(const TransferEvent &event);
    void showError(const QString &message);

    AppContext &_context;
    QStringList _ipAddresses;
    QString _selectedIp;
    QString _deviceName;
    bool _isServerRunning = false;
    QString _savePath;
    ReceiveView _view;
};
