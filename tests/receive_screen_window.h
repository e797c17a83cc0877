#pragma once

#include "app_fonts.h"
#include "receive_screen_state.h"

#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTest>

// The application's own window (Home screen at the bottom of its stack) with a Receive screen
// pushed on top, as the user opens it. Needs the AppContext of the run to exist.
class ReceiveScreenWindow {
public:
    ReceiveScreenWindow(int width = 480, int height = 860)
    {
        if (QQuickStyle::name().isEmpty()) {
            QQuickStyle::setStyle(QStringLiteral("Material"));
        }
        loadAppFonts();
        _engine.load(QUrl(QStringLiteral("qrc:/Skimlane/SkimlaneApp.qml")));
        if (_engine.rootObjects().isEmpty()) {
            return;
        }
        window = qobject_cast<QQuickWindow *>(_engine.rootObjects().first());
        window->resize(width, height);
        stack = findStack(window);
        if (!stack) {
            return;
        }
        QQmlExpression push(qmlContext(stack), stack,
                            QStringLiteral("push(\"qrc:/Skimlane/ReceiveScreen.qml\")"));
        page = qvariant_cast<QQuickItem *>(push.evaluate());
        state = page ? page->findChild<ReceiveScreenState *>() : nullptr;
    }

    bool isReady() const { return window && state; }

    // Waits for the push to settle and a frame of the current state; answers that frame.
    QImage grab()
    {
        [[maybe_unused]] const bool settled =
            QTest::qWaitFor([&] { return !stack->property("busy").toBool(); }, 5000);
        QTest::qWait(100);
        return window->grabWindow();
    }

    QQuickWindow *window = nullptr;
    QQuickItem *stack = nullptr;
    QQuickItem *page = nullptr;
    ReceiveScreenState *state = nullptr;

private:
    static QQuickItem *findStack(QQuickWindow *window)
    {
        const auto items = window->findChildren<QQuickItem *>();
        const auto found = std::find_if(items.begin(), items.end(), [](QQuickItem *item) {
            return item->inherits("QQuickStackView");
        });
        return found == items.end() ? nullptr : *found;
    }

    QQmlApplicationEngine _engine;
};
