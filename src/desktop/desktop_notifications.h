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
    // The request was answered elsewhere or ended; also while the service has not yet said
    // which notification it showed: it is closed as soon as it does.
    void closeRequest();
    // A notice without actions, such as a busy answer.
    void showNote(const QString &summary, const QString &body);
    void showReceived(const QString &summary, const QString &body, const QString &openFolderText,
                      const QString &folder);

Q_SIGNALS:
    void requestAnswered(bool accept);
    void openFolderRequested(const QString &folder);

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    // The slot receives the notification's id once the service answers.
    struct Slot {
        uint id = 0;
        // Notify calls not answered yet, and how many of the first of them were closed meanwhile
        // (the service answers in the order asked).
        int pending = 0;
        int closesOwed = 0;
    };
    void notify(const QString &summary, const QString &body, const QStringList &actions,
                int timeoutMs, Slot *slot);
    void close(uint id);

    QDBusConnection _bus;
    Slot _request;
    Slot _note;
    Slot _received;
    QString _receivedFolder;
};
