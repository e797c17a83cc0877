#pragma once

#include "file_identity.h"
#include "received_files.h"
#include "received_files_model.h"
#include "request_question.h"
#include "transfer_event.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

#include <optional>

class AppContext;
struct StoreProblem;

// The Home screen's state: the always-accept switch, the received-files list, and the receiving
// side of the application, which it starts and then answers for as long as it lives.
class HomeScreenState : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(bool alwaysAccept READ alwaysAccept WRITE setAlwaysAccept NOTIFY alwaysAcceptChanged)
    Q_PROPERTY(ReceivedFilesModel *receivedFiles READ receivedFiles CONSTANT)
    Q_PROPERTY(bool isLoadingFiles READ isLoadingFiles NOTIFY isLoadingFilesChanged)
    // Where received files go, as the menu shows it; empty when it cannot be determined.
    Q_PROPERTY(QString receivedFolder READ receivedFolderText NOTIFY receivedFolderChanged)
    Q_PROPERTY(QUrl receivedFolderUrl READ receivedFolderUrl NOTIFY receivedFolderChanged)
    // The request put to the user while no Receive screen is open.
    Q_PROPERTY(RequestQuestion *request READ request CONSTANT)

public:
    // Made by QML: the context is the one its engine serves (AppContext::serve).
    explicit HomeScreenState(QObject *parent = nullptr);
    // Tests give the context outright.
    explicit HomeScreenState(AppContext &context, QObject *parent = nullptr);

    void classBegin() override;
    void componentComplete() override {}

    bool alwaysAccept() const { return _alwaysAccept; }
    void setAlwaysAccept(bool value);
    ReceivedFilesModel *receivedFiles() { return &_receivedFiles; }
    const QList<ReceivedFileEntry> &receivedFileEntries() const { return _receivedFiles.entries(); }
    bool isLoadingFiles() const { return _isLoadingFiles; }
    const QString &receivedFolder() const { return _receivedFolder; }
    QString receivedFolderText() const;
    QUrl receivedFolderUrl() const;
    RequestQuestion *request() { return &*_question; }

    // Reads the switch, starts the receiving server and its listener, reads the list.
    Q_INVOKABLE void start();
    // The user's answer in the request dialog: answers the request asked about, no other.
    Q_INVOKABLE void answerRequest(bool accept);
    // The permission guide asks this each time; the desktop has nothing to grant.
    Q_INVOKABLE bool requestIgnoreBatteryOptimizations() const;

    // Reads the list afresh from the record: at start, on Refresh, after the history changed.
    Q_INVOKABLE void loadReceivedFiles();
    // A page pushed over Home closed: the files that arrived meanwhile are listed, and listed
    // files gone meanwhile leave; nothing is read from the record.
    Q_INVOKABLE void uncovered();
    // The folder the user picked: stored, received into from the next file on, listed. A folder
    // that cannot take files is refused with a red snack bar and nothing changes.
    Q_INVOKABLE void chooseReceivedFolder(const QUrl &folder);
    Q_INVOKABLE void openFile(const QString &path);
    // The received file selected in its folder (or the folder opened).
    Q_INVOKABLE void showInFolder(const QString &path);
    // Each runs after the user confirmed where confirming is asked.
    Q_INVOKABLE void deleteReceivedFile(const QString &path);
    Q_INVOKABLE void hideReceivedFile(const QString &path);
    Q_INVOKABLE void clearReceivedHistory();
    Q_INVOKABLE void deleteAllReceivedFiles();

Q_SIGNALS:
    void alwaysAcceptChanged();
    void isLoadingFilesChanged();
    void receivedFolderChanged();
    // A sender waits for the user's answer (request()); the page shows a new dialog.
    void connectionRequested(const QString &senderName, const QString &senderAddress,
                             int fileCount);
    // That request was answered (here or in a notification) or ended: its dialog goes.
    void connectionRequestEnded();
    // The view pushes a Receive screen; AppContext::receiveScreenOpen() is already true.
    void receiveScreenRequested();
    // A short message at the bottom: red for errors and deletions, blue-grey for list changes.
    void snackBarRequested(const QString &text, bool error);

private:
    void attach(AppContext &context);
    // Opens the Receive screen unless one is open.
    void navigateToReceiveScreen();
    void initGlobalServer();
    void onTransferEvent(const TransferEvent &event);
    QCoro::Task<> readReceivedList(quint64 generation);
    // Puts files just stored at the top of the list, in the order given.
    void listArrived(const QStringList &paths);
    RemovalOutcome removeReceived(const QString &path);
    void showStoreProblem(const StoreProblem &problem);
    void setLoading(bool loading);
    void setReceivedFolder(const QString &folder);
    void importHiddenPreference();

    AppContext *_context = nullptr;
    bool _alwaysAccept = false;
    ReceivedFilesModel _receivedFiles;
    bool _isLoadingFiles = true;
    QString _receivedFolder;
    // Made once the context is known.
    std::optional<RequestQuestion> _question;
    // The newest load wins, whichever finishes first.
    quint64 _loadGeneration = 0;
    // Files stored while a Receive screen covers Home, newest last, at most a list's worth:
    // listed when it closes rather than each making and dropping rows unseen.
    QStringList _arrivedWhileCovered;
};
