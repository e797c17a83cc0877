#pragma once

#include <QCoroTask>
#include <QObject>
#include <QStringList>

#include <chrono>

class QLocalServer;
class QLocalSocket;

// One running copy per user: a second start hands its arguments over a local socket to the
// copy that runs, which then shows its window, and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    explicit SingleInstance(QString serverName, QObject *parent = nullptr);

    // In the user's runtime folder, so that other users' copies never answer.
    static QString defaultServerName();

    // True when a running copy took the arguments.
    QCoro::Task<bool> handOver(QStringList arguments,
                               std::chrono::milliseconds timeout = std::chrono::seconds(3));
    // Makes this the running copy; false when the name cannot be taken.
    bool listen();

Q_SIGNALS:
    void argumentsReceived(const QStringList &arguments);

private:
    void serveClient(QLocalSocket *client);

    const QString _serverName;
    QLocalServer *_server = nullptr;
};
