// Request notifications against a small recording notification service on the test's own
// session bus (run under dbus-run-session): each answers its own request, goes with it and only
// with it, and is closed even when the service answers late.
#include "app_fixture.h"
#include "desktop_notifications.h"
#include "incoming_request.h"
#include "request_notifier.h"
#include "request_question.h"
#include "transfer_service.h"
#include "wire_protocol.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString servicePath = QStringLiteral("/org/freedesktop/Notifications");

// org.freedesktop.Notifications that records what it is asked and answers Notify after a delay.
class RecordingService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    struct Shown {
        uint id;
        QString body;
        QStringList actions;
    };
    QList<Shown> shown;
    QList<uint> closed;
    int replyDelayMs = 0;

public Q_SLOTS:
    uint Notify(const QString &, uint replacesId, const QString &, const QString &,
                const QString &body, const QStringList &actions, const QVariantMap &, int,
                const QDBusMessage &message)
    {
        const uint id = replacesId != 0 ? replacesId : _nextId++;
        shown.append({id, body, actions});
        if (replyDelayMs == 0) {
            return id;
        }
        message.setDelayedReply(true);
        const QDBusMessage reply = message.createReply(id);
        QTimer::singleShot(replyDelayMs, this,
                           [reply] { QDBusConnection::sessionBus().send(reply); });
        return 0;
    }
    void CloseNotification(uint id) { closed.append(id); }

public:
    // The user pressed one of the notification's buttons.
    void invoke(uint id, const QString &action)
    {
        QDBusMessage signal = QDBusMessage::createSignal(
            servicePath, QStringLiteral("org.freedesktop.Notifications"),
            QStringLiteral("ActionInvoked"));
        signal << id << action;
        QDBusConnection::sessionBus().send(signal);
    }

private:
    uint _nextId = 1;
};

} // namespace

class TestRequestNotifier : public QObject {
    Q_OBJECT

    std::unique_ptr<RecordingService> _service;

private Q_SLOTS:
    void init()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "no session bus: run under dbus-run-session");
        _service = std::make_unique<RecordingService>();
        QVERIFY(bus.registerObject(servicePath, _service.get(), QDBusConnection::ExportAllSlots));
        QVERIFY(bus.registerService(serviceName));
    }
    void cleanup()
    {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(serviceName);
        bus.unregisterObject(servicePath);
        _service.reset();
    }

    // Closed before the service said which notification it showed: closed once it says.
    void closeWhileTheServiceIsSlow()
    {
        _service->replyDelayMs = 300;
        DesktopNotifications notifications;
        notifications.showRequest(QStringLiteral("Connection Request"), QStringLiteral("ann"),
                                  QStringLiteral("Accept"), QStringLiteral("Reject"));
        QTRY_COMPARE(_service->shown.size(), 1);
        notifications.closeRequest();
        QTRY_COMPARE(_service->closed, QList<uint>{_service->shown.first().id});
        // The next request is shown and closed as usual.
        _service->replyDelayMs = 0;
        notifications.showRequest(QStringLiteral("Connection Request"), QStringLiteral("bob"),
                                  QStringLiteral("Accept"), QStringLiteral("Reject"));
        QTRY_COMPARE(_service->shown.size(), 2);
        QTest::qWait(50);
        notifications.closeRequest();
        QTRY_COMPARE(_service->closed.size(), 2);
        QCOMPARE(_service->closed.last(), _service->shown.last().id);
    }

    // A stranger's failed connection and busy answers leave the waiting request's notification
    // alone; the busy answer is told once per address; the request's own end closes it.
    void onlyItsOwnRequestClosesIt()
    {
        AppFixture app;
        QVERIFY(app.engine->startServer(app.receivedFolder()));
        DesktopNotifications notifications;
        // No window: never the active one.
        const RequestNotifier notifier(*app.context, notifications, nullptr);

        RawPeer waiting;
        QVERIFY(waiting.connectTo(app.config.transferPort));
        waiting.send(WireProtocol::buildFirstFlight(QStringLiteral("<b>ann</b>|B:n-1|C:2|I:1")));
        QTRY_COMPARE(_service->shown.size(), 1);
        const RecordingService::Shown request = _service->shown.first();
        QVERIFY2(request.body.contains(QStringLiteral("&lt;b&gt;ann&lt;/b&gt;")),
                 qPrintable(request.body));
        QVERIFY2(request.body.contains(QStringLiteral("127.0.0.1 · 2 files")),
                 qPrintable(request.body));

        RawPeer garbage;
        QVERIFY(garbage.connectTo(app.config.transferPort));
        garbage.send(WireProtocol::encodeInt32(0x7FFFFFFF) + WireProtocol::encodeInt32(9));
        QCOMPARE(garbage.readUntilClosed(), QByteArray());
        for (int i = 0; i < 2; ++i) {
            RawPeer busy;
            QVERIFY(busy.connectTo(app.config.transferPort));
            busy.send(WireProtocol::buildFirstFlight(QStringLiteral("eve")));
            QCOMPARE(busy.readBytes(1), QByteArray(1, 3));
        }
        QTRY_COMPARE(_service->shown.size(), 2);
        QTest::qWait(200);
        QCOMPARE(_service->shown.size(), 2);
        QVERIFY2(_service->shown.last().body.contains(QStringLiteral("eve (127.0.0.1)")),
                 qPrintable(_service->shown.last().body));
        QVERIFY(_service->shown.last().actions.isEmpty());
        QVERIFY(_service->closed.isEmpty());

        waiting.socket.abort();
        QTRY_COMPARE(_service->closed, QList<uint>{request.id});
    }

    // The window's dialog and the notification ask about the same request: an answer from
    // either reaches the sender once, and the other one goes with it.
    void theDialogAndTheNotificationAnswerOneRequest_data()
    {
        QTest::addColumn<bool>("fromNotification");
        QTest::addColumn<bool>("accept");
        QTest::newRow("accepted in the notification") << true << true;
        QTest::newRow("refused in the notification") << true << false;
        QTest::newRow("accepted in the window") << false << true;
        QTest::newRow("refused in the window") << false << false;
    }
    void theDialogAndTheNotificationAnswerOneRequest()
    {
        QFETCH(bool, fromNotification);
        QFETCH(bool, accept);
        AppFixture app;
        QVERIFY(app.engine->startServer(app.receivedFolder()));
        DesktopNotifications notifications;
        const RequestNotifier notifier(*app.context, notifications, nullptr);
        RequestQuestion dialog(*app.context);
        connect(app.engine.get(), &TransferService::requestAsked, &dialog, &RequestQuestion::ask);
        QSignalSpy dialogClosed(&dialog, &RequestQuestion::closed);
        QSignalSpy dialogAccepted(&dialog, &RequestQuestion::accepted);

        RawPeer sender;
        QVERIFY(sender.connectTo(app.config.transferPort));
        sender.send(WireProtocol::buildFirstFlight(QStringLiteral("ann|B:n-1|C:1|I:1")));
        QTRY_COMPARE(_service->shown.size(), 1);
        QTRY_VERIFY(dialog.isAsking());

        if (fromNotification) {
            // Pressed again until heard: a press can come before the notifier has read the
            // service's answer naming its notification, and is then not its own.
            QVERIFY(QTest::qWaitFor(
                [&] {
                    _service->invoke(_service->shown.first().id,
                                     accept ? QStringLiteral("accept") : QStringLiteral("reject"));
                    return QTest::qWaitFor([&] { return !dialogClosed.isEmpty(); }, 200);
                },
                10000));
            QCOMPARE(dialogClosed.size(), 1);
            QVERIFY(!dialog.isAsking());
            // Too late for a second answer.
            QVERIFY(!dialog.answer(!accept));
        } else {
            QVERIFY(dialog.answer(accept));
            QTRY_COMPARE(_service->closed, QList<uint>{_service->shown.first().id});
        }
        QCOMPARE(sender.readBytes(1), QByteArray(1, accept ? 1 : 2));
        QCOMPARE(dialogAccepted.size(), accept ? 1 : 0);
        QCOMPARE(dialogClosed.size(), 1);
        QCOMPARE(_service->shown.size(), 1);
    }
};

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    TestRequestNotifier test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_request_notifier.moc"
