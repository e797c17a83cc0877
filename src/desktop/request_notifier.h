#pragma once

#include "transfer_event.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

class AppContext;
class DesktopNotifications;

// While the window is not the active one, requests, busy answers and finished receives are told
// through the desktop's notifications, and a request marks the window as wanting attention. A
// request's notification answers that request only, and goes only when that request does.
class RequestNotifier : public QObject {
    Q_OBJECT

public:
    RequestNotifier(AppContext &context, DesktopNotifications &notifications, QWindow *window,
                    QObject *parent = nullptr);

private:
    void onTransferEvent(const TransferEvent &event);
    bool windowIsActive() const;

    void answeredHere(bool accept);

    AppContext &_context;
    DesktopNotifications &_notifications;
    QPointer<QWindow> _window;
    // The request the notification shown asks about.
    RequestId _notified;
};
