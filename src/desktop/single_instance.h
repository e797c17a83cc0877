#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>

class QLocalServer;
class QLocalSocket;

// One running copy per user: a second start hands its arguments over a local socket to the
// copy that runs, which then shows its window, and ends. The socket and a lock file live in a
// folder only the user can enter; each end checks that the other runs as the same user.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Start {
        // This is the running copy now: it listens for later starts.
        running,
        // A running copy took the arguments.
        handedOver,
        // A running copy took the connection but gave no answer in time.
        noAnswer,
        // What listens there runs as another user: it was told nothing.
        otherUser,
        // No socket could be made (no private folder, a name too long): the program runs alone.
        unavailable,
    };
    Q_ENUM(Start)

    // folder: where the socket and the lock go; only the user may enter it.
    explicit SingleInstance(QString folder, QObject *parent = nullptr);
    ~SingleInstance() override;

    // The user's runtime folder, or a folder of the user's own (0700) when there is none, never
    // a shared one; empty when neither can be had.
    static QString defaultFolder();
    QString socketPath() const;

    // Under the lock, so that copies started together elect one: hands the arguments to the
    // copy that runs, or becomes the running copy. Everything within one deadline.
    QCoro::Task<Start> start(QStringList arguments,
                             std::chrono::milliseconds deadline = std::chrono::seconds(10));

Q_SIGNALS:
    void argumentsReceived(const QStringList &arguments);

private:
    bool listen();
    void serveClient(QLocalSocket *client);

    const QString _folder;
    QLocalServer *_server = nullptr;
};
