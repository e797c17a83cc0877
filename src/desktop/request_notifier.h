#pragma once

#include "transfer_event.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

class AppContext;
class DesktopNotifications;
class IncomingRequest;

// While the window is not the active one, requests, busy answers and finished receives are told
// through the desktop's notifications, and a request marks the window as wanting attention. A
// request's notification answers that request only (the same object the window's dialog
// answers), and goes when that request is answered, here or there, or ends.
class RequestNotifier : public QObject {
    Q_OBJECT

public:
    RequestNotifier(AppContext &context, DesktopNotifications &notifications, QWindow *window,
                    QObject *parent = nullptr);

private:
    void onTransferEvent(const TransferEvent &event);
    void onRequestAsked(IncomingRequest *request);
    bool windowIsActive() const;

    void answeredHere(bool accept);
    // Stops following the request the notification shown asks about.
    void forget();

    AppContext &_context;
    DesktopNotifications &_notifications;
    QPointer<QWindow> _window;
    // The request the notification shown asks about.
    QPointer<IncomingRequest> _notified;
};
