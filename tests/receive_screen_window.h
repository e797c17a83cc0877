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
        QQuickStyle::setStyle(QStringLiteral("Material"));
        loadAppFonts();
        _engine.load(QUrl(QStringLiteral("qrc:/Skimlane/qml/SkimlaneApp.qml")));
        if (_engine.rootObjects().isEmpty()) {
            return;
        }
        window = qobject_cast<QQuickWindow *>(_engine.rootObjects().first());
        window->resize(width, height);
        stack = findStack(window->contentItem());
        QQmlExpression push(qmlContext(stack), stack,
                            QStringLiteral("push(\"qrc:/Skimlane/qml/ReceiveScreen.qml\")"));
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
    static QQuickItem *findStack(QQuickItem *item)
    {
        if (QByteArray(item->metaObject()->className()).startsWith("QQuickStackView")) {
            return item;
        }
        for (QQuickItem *child : item->childItems()) {
            if (QQuickItem *found = findStack(child)) {
                return found;
            }
        }
        return nullptr;
    }

    QQmlApplicationEngine _engine;
};
