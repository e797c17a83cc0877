#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Notifications through the desktop's notification service (org.freedesktop.Notifications).
// Where none runs, nothing is shown and nothing fails. Texts are sent as plain text: callers
// escape names from outside, since the service may read markup in bodies.
class DesktopNotifications : public QObject {
    Q_OBJECT

public:
    explicit DesktopNotifications(QDBusConnection bus = QDBusConnection::sessionBus(),
                                  QObject *parent = nullptr);

    // Replaces the request shown before, if any.
    void showRequest(const QString &summary, const QString &body, const QString &acceptText,
                     const QString &rejectText);
    // The request was answered elsewhere or ended.
    void closeRequest();
    void showReceived(const QString &summary, const QString &body, const QString &openFolderText,
                      const QString &folder);

Q_SIGNALS:
    void requestAnswered(bool accept);
    void openFolderRequested(const QString &folder);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    void notify(const QString &summary, const QString &body, const QStringList &actions,
                int timeoutMs, uint *idSlot);

    QDBusConnection _bus;
    uint _requestId = 0;
    uint _receivedId = 0;
    QString _receivedFolder;
};
