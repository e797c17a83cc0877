#include "send_screen_state.h"
#include "test_support.h"
#include "window_fixture.h"

#include <QGuiApplication>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>

namespace {
// Cancels the run and lets it wind down (the engine tells the send's end) before the engine goes,
// so that nothing of it is left at exit, however slow the build.
template<typename Cancel>
void cancelAndWindDown(TransferService &engine, Cancel cancel)
{
    const QObject scope;
    bool ended = false;
    QObject::connect(&engine, &TransferService::transferEvents, &scope,
                     [&ended](const TransferEvent &event) {
                         ended = ended || (event.direction == TransferDirection::send &&
                                           event.status == TransferStatus::error);
                     });
    cancel();
    QTRY_VERIFY_WITH_TIMEOUT(ended, 30'000);
    QTRY_COMPARE(engine.activeSendCount(), 0);
    QTest::qWait(400);
}
} // namespace

// Closing the real application window: at once when nothing runs, and during a send only after
// the page asked and was answered. The run sends to the window's own receiving server, whose
// request waits for an answer, so the run stays open as long as the test needs.
class TestWindowClose : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowFixture> _app;

    QQuickItem *pushSendScreen()
    {
        // The Home screen, which opens the other pages.
        QQuickItem *home = nullptr;
        for (QQuickItem *item : _app->window->findChildren<QQuickItem *>()) {
            if (item->metaObject()->indexOfMethod("openSendScreen()") >= 0) {
                home = item;
            }
        }
        if (!home) {
            return nullptr;
        }
        if (!QMetaObject::invokeMethod(home, "openSendScreen")) {
            return nullptr;
        }
        QQuickItem *page = nullptr;
        const bool pushed = QTest::qWaitFor([&] {
            const QQuickItem *stack = home->parentItem();
            page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
            return page && page != home;
        });
        return pushed ? page : nullptr;
    }

private Q_SLOTS:
    void initTestCase() { QGuiApplication::setQuitOnLastWindowClosed(false); }
    void init()
    {
        _app = std::make_unique<WindowFixture>();
        QVERIFY(_app->window);
        QVERIFY(QTest::qWaitForWindowExposed(_app->window));
    }
    void cleanup() { _app.reset(); }

    void closesAtOnceWhenNothingRuns()
    {
        QVERIFY(pushSendScreen());
        _app->window->close();
        QTRY_VERIFY(!_app->window->isVisible());
    }

    // A send to the window's own server, which waits for an answer that never comes.
    SendScreenState *startWaitingSend(QQuickItem *page)
    {
        auto *state = page->property("screenState").value<SendScreenState *>();
        const QString file = _app->homePath(QStringLiteral("report.pdf"));
        writeRandomFile(file, 100'000);
        state->addDroppedUrls({QUrl::fromLocalFile(file)});
        state->setManualIp(true);
        state->setIpText(QStringLiteral("127.0.0.1"));
        state->startTransfer();
        return state;
    }

    void asksFirstDuringASend()
    {
        QQuickItem *page = pushSendScreen();
        QVERIFY(page);
        SendScreenState *state = startWaitingSend(page);
        QVERIFY(state->isTransferring());

        auto *guard = page->findChild<QObject *>(QStringLiteral("closeGuard"));
        QVERIFY(guard);
        _app->window->close();
        QTRY_VERIFY(guard->property("opened").toBool());
        QVERIFY(_app->window->isVisible());
        QVERIFY(state->isTransferring());

        // "Stay": the window and the run go on.
        QVERIFY(QMetaObject::invokeMethod(guard, "close"));
        QTRY_VERIFY(!guard->property("visible").toBool());
        QVERIFY(_app->window->isVisible());
        QVERIFY(state->isTransferring());

        // Asked again and answered: the run is cancelled and the window closes.
        _app->window->close();
        QTRY_VERIFY(guard->property("opened").toBool());
        cancelAndWindDown(*_app->engine, [&] {
            QVERIFY(QMetaObject::invokeMethod(guard, "confirmed"));
            QVERIFY(!state->isTransferring());
        });
        QTRY_VERIFY(!_app->window->isVisible());
    }

    // Receiving in the background: the window only hides, and a running send goes on without
    // a question, since nothing is lost.
    void inTheBackgroundClosingHidesAndTheSendGoesOn()
    {
        _app->background->setKeepReceiving(true);
        QQuickItem *page = pushSendScreen();
        QVERIFY(page);
        SendScreenState *state = startWaitingSend(page);
        QVERIFY(state->isTransferring());
        QSignalSpy quit(qmlEngine(_app->window), &QQmlEngine::quit);

        _app->window->close();
        QTRY_VERIFY(!_app->window->isVisible());
        QVERIFY(
            !page->findChild<QObject *>(QStringLiteral("closeGuard"))->property("opened").toBool());
        QVERIFY(state->isTransferring());
        QCOMPARE(quit.size(), 0);

        cancelAndWindDown(*_app->engine, [state] { state->cancelTransfer(); });
    }

    // The tray's Quit ends the program at once when nothing runs. During a send the window
    // comes back with the page's question, and only its answer ends the program.
    void trayQuit()
    {
        _app->background->setKeepReceiving(true);
        QSignalSpy quit(qmlEngine(_app->window), &QQmlEngine::quit);
        QQuickItem *page = pushSendScreen();
        QVERIFY(page);
        _app->window->close();
        QTRY_VERIFY(!_app->window->isVisible());
        _app->background->requestQuit();
        QTRY_COMPARE(quit.size(), 1);

        SendScreenState *state = startWaitingSend(page);
        QVERIFY(state->isTransferring());
        _app->background->requestQuit();
        auto *guard = page->findChild<QObject *>(QStringLiteral("closeGuard"));
        QTRY_VERIFY(guard->property("opened").toBool());
        QTRY_VERIFY(_app->window->isVisible());
        QCOMPARE(quit.size(), 1);

        cancelAndWindDown(*_app->engine, [&] {
            QVERIFY(QMetaObject::invokeMethod(guard, "confirmed"));
            QVERIFY(!state->isTransferring());
        });
        QTRY_COMPARE(quit.size(), 2);
    }

    // The tray's Show brings the hidden window back.
    void trayShow()
    {
        _app->background->setKeepReceiving(true);
        _app->window->close();
        QTRY_VERIFY(!_app->window->isVisible());
        _app->background->requestShow();
        QTRY_VERIFY(_app->window->isVisible());
    }
};

QTEST_MAIN(TestWindowClose)
#include "tst_window_close.moc"
