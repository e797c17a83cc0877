#pragma once

#include "device_list_model.h"
#include "file_identity.h"
#include "file_picker.h"
#include "localization.h"
#include "own_addresses.h"
#include "send_batch.h"
#include "send_batch_model.h"
#include "send_progress.h"
#include "send_run.h"
#include "transfer_event.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

class AppContext;

// The Send screen's state: the batch of files, the receivers heard on the network or typed,
// and the run that sends the one to the others. Discovery runs while no run does, from start()
// until the state goes.
class SendScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(FilePicker *filePicker READ filePicker WRITE setFilePicker NOTIFY filePickerChanged)
    Q_PROPERTY(SendBatchModel *files READ files CONSTANT)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY batchChanged)
    Q_PROPERTY(QString totalSize READ totalSize NOTIFY batchChanged)
    Q_PROPERTY(bool isReadingFiles READ isReadingFiles NOTIFY isReadingFilesChanged)
    Q_PROPERTY(bool deleteAfterSend READ deleteAfterSend WRITE setDeleteAfterSend NOTIFY
                   deleteAfterSendChanged)
    Q_PROPERTY(DeviceListModel *devices READ devices CONSTANT)
    Q_PROPERTY(bool allDevicesSelected READ allDevicesSelected NOTIFY selectionChanged)
    Q_PROPERTY(bool isManualIp READ isManualIp WRITE setManualIp NOTIFY isManualIpChanged)
    Q_PROPERTY(QString ipText READ ipText WRITE setIpText NOTIFY ipTextChanged)
    // The main button: whether it starts anything, and whether it resumes an earlier run.
    Q_PROPERTY(bool canStart READ canStart NOTIFY canStartChanged)
    Q_PROPERTY(bool hasSuccessfulFiles READ hasSuccessfulFiles NOTIFY canStartChanged)
    Q_PROPERTY(int unsentFilesCount READ unsentFilesCount NOTIFY canStartChanged)
    Q_PROPERTY(bool isTransferring READ isTransferring NOTIFY isTransferringChanged)
    Q_PROPERTY(SendProgress *run READ run CONSTANT)
    // Whether the last removal from the batch (one file, or Clear All) can still be taken back.
    Q_PROPERTY(bool canUndo READ canUndo NOTIFY canUndoChanged)

public:
    // Made by QML: the context is the one its engine serves (AppContext::serve).
    explicit SendScreenState(QObject *parent = nullptr);
    // Tests give the context outright.
    explicit SendScreenState(AppContext &context, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}
    ~SendScreenState() override;

    FilePicker *filePicker() const { return _filePicker; }
    void setFilePicker(FilePicker *picker);

    SendBatchModel *files() { return &_files; }
    const SendBatchModel &batch() const { return _files; }
    int fileCount() const { return static_cast<int>(_files.count()); }
    QString totalSize() const;
    bool hasSuccessfulFiles() const { return _files.hasMark(Transfer::FileMark::Sent); }
    // Files that some chosen receiver has not stored yet.
    int unsentFilesCount() const;
    bool isReadingFiles() const { return _isReadingFiles; }
    bool deleteAfterSend() const { return _deleteAfterSend; }
    void setDeleteAfterSend(bool value);

    DeviceListModel *devices() { return &_devices; }
    const DeviceListModel &deviceList() const { return _devices; }
    bool allDevicesSelected() const { return _devices.allSelected(); }
    bool isManualIp() const { return _isManualIp; }
    void setManualIp(bool manual);
    QString ipText() const { return _ipText; }
    void setIpText(const QString &text);
    bool canStart() const;

    bool isTransferring() const { return _isTransferring; }
    SendProgress *run() { return &*_progress; }
    const SendProgress &progress() const { return *_progress; }

    // Takes the own addresses, listens to the engine, starts discovery, reads the setting.
    Q_INVOKABLE void start();
    Q_INVOKABLE void pickFiles();
    // One folder, which joins as its files.
    Q_INVOKABLE void pickFolder();
    // Files dropped on the page join the batch as picked ones; a folder as its files.
    Q_INVOKABLE void addDroppedUrls(const QList<QUrl> &urls);
    Q_INVOKABLE void removeFile(int index);
    Q_INVOKABLE void clearAll();
    // Puts back what the last removal took, with its marks, until the batch changes otherwise.
    Q_INVOKABLE void undoRemoval();
    bool canUndo() const { return _undo.has_value(); }
    Q_INVOKABLE void toggleDevice(const QString &ip);
    Q_INVOKABLE void toggleSelectAll();
    Q_INVOKABLE void toggleManualIp() { setManualIp(!_isManualIp); }
    // Starts the batch, or resumes it; either way each receiver gets only what it has not stored
    // since the batch was chosen.
    Q_INVOKABLE void startTransfer();
    Q_INVOKABLE void cancelTransfer();

Q_SIGNALS:
    void filePickerChanged();
    void batchChanged();
    void isReadingFilesChanged();
    void deleteAfterSendChanged();
    void selectionChanged();
    void isManualIpChanged();
    void ipTextChanged();
    void canStartChanged();
    void isTransferringChanged();
    // A short message at the bottom; red for problems.
    void snackBarRequested(const QString &text, bool error);
    // Files left the batch by the user's hand: a message that offers to put them back.
    void undoOffered(const QString &text);
    void canUndoChanged();

private:
    void attach(AppContext &context);
    QString tr(const QString &key, const TranslationParams &params = {}) const;
    void loadSettings();
    void startDiscovery();
    void onDiscoveryEvent(const TransferEvent &event);
    void pick(bool folder);
    void onChosen(const QStringList &paths);
    void onPickerFailed(const QString &error);
    // The files of urls that can be sent; the others are named in a snack bar.
    QList<SendFile> admit(const QList<QUrl> &urls);
    void takeInChosen(const QList<SendFile> &chosen);
    void setReadingFiles(bool reading);
    void setTransferring(bool transferring);
    void resetRunFigures();
    void offerUndo(SendBatchModel::Removal removal, const QString &text);
    void dropUndo();
    QStringList chosenTargets() const;

    void runTransfer(const QStringList &targets);
    void setMark(quint64 id, Transfer::FileMark mark);
    void onFileStarting(int receiver, int file);
    void onFileEvent(int receiver, int file, const TransferEvent &event);
    void onFileFinished(int receiver, int file, bool sent);
    void onRunFinished(bool allSent);
    void deleteSentFiles(const QList<SendFile> &files);
    void endRun();

    AppContext *_context = nullptr;
    QPointer<FilePicker> _filePicker;
    // Taken at start: this machine's own announcements are not devices to send to.
    OwnAddresses _own;

    SendBatchModel _files;
    bool _isReadingFiles = false;
    bool _isTransferring = false;
    bool _deleteAfterSend = false;
    DeviceListModel _devices;
    // After a run, devices not heard again by then leave the list.
    QTimer _staleDevices;
    bool _isManualIp = false;
    QString _ipText;
    // Made once the context is known.
    std::optional<SendProgress> _progress;

    // The current run and its records. Run events name files by their index in the run, which
    // _runFiles turns into the batch's ids: the batch may change under a cancelled run.
    std::shared_ptr<SendRun> _run;
    QList<quint64> _runFiles;
    SendDeliveries _deliveries;
    QSet<quint64> _failed;
    // Receivers (by index) that have taken no data for a while.
    QSet<int> _waitingReceivers;
    // The newest failure of the run, shown at its end whatever reported after it.
    QString _lastFailure;
    // Each batch file as its first send began, or nothing once a later send found it changed.
    QHash<quint64, std::optional<FileIdentity>> _identityAtSend;

    // What the last removal took: the rows and, for Clear All, who had stored which file.
    struct PendingUndo {
        SendBatchModel::Removal removal;
        std::optional<SendDeliveries> deliveries;
    };
    std::optional<PendingUndo> _undo;
};
