#pragma once

#include "device_list.h"
#include "file_picker.h"
#include "localization.h"
#include "send_batch.h"
#include "send_run.h"
#include "send_run_progress.h"
#include "transfer_event.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppContext;

// The Send screen's state: the batch of files, the receivers heard on the network or typed,
// and the run that sends the one to the others. Discovery runs from start() until a run begins
// or the state goes.
class SendScreenState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(FilePicker *filePicker READ filePicker WRITE setFilePicker NOTIFY filePickerChanged)
    // Each row: path, name, size (formatted), state ("pending", "sending", "success", "failed").
    Q_PROPERTY(QVariantList files READ files NOTIFY filesChanged)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY filesChanged)
    Q_PROPERTY(QString totalSize READ totalSize NOTIFY filesChanged)
    Q_PROPERTY(bool hasSuccessfulFiles READ _hasSuccessfulFiles NOTIFY filesChanged)
    Q_PROPERTY(int unsentFilesCount READ _unsentFilesCount NOTIFY filesChanged)
    Q_PROPERTY(bool isReadingFiles READ isReadingFiles NOTIFY isReadingFilesChanged)
    Q_PROPERTY(bool deleteAfterSend READ deleteAfterSend WRITE setDeleteAfterSend NOTIFY
                   deleteAfterSendChanged)
    // Each row: ip, name, selected.
    Q_PROPERTY(QVariantList devices READ devices NOTIFY devicesChanged)
    Q_PROPERTY(bool allDevicesSelected READ allDevicesSelected NOTIFY devicesChanged)
    Q_PROPERTY(bool isManualIp READ isManualIp WRITE setManualIp NOTIFY isManualIpChanged)
    Q_PROPERTY(QString ipText READ ipText WRITE setIpText NOTIFY ipTextChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)
    Q_PROPERTY(bool isTransferring READ isTransferring NOTIFY runChanged)
    // "idle", "connecting", "transferring", "completed" or "error".
    Q_PROPERTY(QString status READ statusName NOTIFY runChanged)
    Q_PROPERTY(double progress READ progress NOTIFY runChanged)
    Q_PROPERTY(QString statusText READ _getStatusText NOTIFY runChanged)
    Q_PROPERTY(QString etaText READ _getEtaText NOTIFY runChanged)
    // "1.2 MB / 3.0 MB": one copy of the batch, however many receivers.
    Q_PROPERTY(QString sentText READ sentText NOTIFY runChanged)
    Q_PROPERTY(QString speedText READ speedText NOTIFY runChanged)

public:
    explicit SendScreenState(QObject *parent = nullptr);
    // Tests give the context outright.
    explicit SendScreenState(AppContext &context, QObject *parent = nullptr);
    ~SendScreenState() override;

    FilePicker *filePicker() const { return _filePicker; }
    void setFilePicker(FilePicker *picker);

    QVariantList files() const;
    const QList<SendFile> &selectedFiles() const { return _selectedFiles; }
    int fileCount() const { return static_cast<int>(_selectedFiles.size()); }
    QString totalSize() const;
    // A path that has no mark counts as pending.
    FileTransferState fileState(const QString &path) const;
    bool _hasSuccessfulFiles() const;
    int _unsentFilesCount() const;
    bool isReadingFiles() const { return _isReadingFiles; }
    bool deleteAfterSend() const { return _deleteAfterSend; }
    void setDeleteAfterSend(bool value);

    QVariantList devices() const;
    const DeviceList &deviceList() const { return _devices; }
    bool allDevicesSelected() const { return _devices.allSelected(); }
    bool isManualIp() const { return _isManualIp; }
    void setManualIp(bool manual);
    QString ipText() const { return _ipText; }
    void setIpText(const QString &text);
    bool canStart() const;

    bool isTransferring() const { return _isTransferring; }
    TransferStatus status() const { return _status; }
    QString statusName() const;
    double progress() const { return _progress; }
    double speed() const { return _speed; }
    qint64 sentBytes() const { return _sentBytes; }
    qint64 totalBytes() const { return _totalBytes; }
    QString errorMessage() const { return _errorMessage; }
    QString _getStatusText() const;
    QString _getEtaText() const;
    QString sentText() const;
    QString speedText() const;

    // Takes the own addresses, listens to the engine, starts discovery, reads the setting.
    Q_INVOKABLE void start();
    Q_INVOKABLE void _pickFile();
    // Files dropped on the page join the batch as picked ones; folders are refused.
    Q_INVOKABLE void addDroppedUrls(const QList<QUrl> &urls);
    Q_INVOKABLE void removeFile(int index);
    Q_INVOKABLE void clearAll();
    Q_INVOKABLE void toggleDevice(const QString &ip);
    Q_INVOKABLE void toggleSelectAll();
    Q_INVOKABLE void toggleManualIp() { setManualIp(!_isManualIp); }
    Q_INVOKABLE void _startTransfer();
    Q_INVOKABLE void _cancelTransfer();

Q_SIGNALS:
    void filePickerChanged();
    void filesChanged();
    void isReadingFilesChanged();
    void deleteAfterSendChanged();
    void devicesChanged();
    void isManualIpChanged();
    void ipTextChanged();
    void canStartChanged();
    void runChanged();
    // A short message at the bottom; red for problems.
    void snackBarRequested(const QString &text, bool error);

private:
    QString tr(const QString &key, const TranslationParams &params = {}) const;
    void _loadSettings();
    void _startDiscoveryAndListen();
    void onDiscoveryEvent(const TransferEvent &event);
    void onChosen(const QStringList &paths);
    void onPickerFailed(const QString &error);
    void takeInChosen(const QList<SendFile> &chosen);
    void setReadingFiles(bool reading);
    void resetRunFigures();
    void setFileStates(FileTransferState state);
    void updateFileState(const QString &path, FileTransferState state);
    void markFailed(const QString &path);

    void _runTransfer(const QStringList &targets);
    void onFileStarting(int receiver, int file);
    void onFileEvent(int receiver, int file, const TransferEvent &event);
    void onFileFinished(int receiver, int file, bool sent);
    void onRunFinished(bool allSent);
    void recountSentBytes();

    AppContext &_context;
    QPointer<FilePicker> _filePicker;
    QStringList _ownIps;

    QList<SendFile> _selectedFiles;
    QHash<QString, FileTransferState> _fileStates;
    bool _isReadingFiles = false;
    bool _isTransferring = false;
    bool _deleteAfterSend = false;
    DeviceList _devices;
    bool _isManualIp = false;
    QString _ipText;

    TransferStatus _status = TransferStatus::idle;
    double _progress = 0.0;
    double _speed = 0.0;
    qint64 _totalBytes = 0;
    qint64 _sentBytes = 0;
    qint64 _currentFileIndex = 0;
    qint64 _currentDeviceIndex = 0;
    qint64 _targetCount = 0;
    QString _currentDeviceName;
    QString _errorMessage;

    // The current run and its records.
    std::shared_ptr<SendRun> _run;
    std::optional<SendRunProgress> _bytesByTransfer;
    QHash<QString, int> _completionsByPath;
    QSet<QString> _failedPaths;
    // The newest failure of the run, shown at its end whatever reported after it.
    QString _lastFailure;
};
