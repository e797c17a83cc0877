#pragma once

#include "receive_screen_state.h"
#include "window_fixture.h"

#include <QQmlExpression>
#include <QQuickItem>

#include <algorithm>
#include <functional>

// The application's window with a Receive screen pushed above the Home screen, as the user
// opens it.
class ReceiveScreenPage : public WindowFixture {
public:
    ReceiveScreenPage()
    {
        if (!window) {
            return;
        }
        const auto items = window->findChildren<QQuickItem *>();
        const auto stack = std::find_if(items.begin(), items.end(), [](QQuickItem *item) {
            return item->inherits("QQuickStackView");
        });
        if (stack == items.end()) {
            return;
        }
        QQmlExpression push(qmlContext(*stack), *stack,
                            QStringLiteral("push(\"qrc:/Skimlane/Receive/ReceiveScreen.qml\")"));
        page = qvariant_cast<QQuickItem *>(push.evaluate());
        state = page ? page->findChild<ReceiveScreenState *>() : nullptr;
    }

    bool isReady() const { return state != nullptr; }

    // The frame once the push has settled.
    QImage grab() const
    {
        QTest::qWait(400);
        return window->grabWindow();
    }

    // The first shown item under root that matches, in the order of the item tree.
    static QQuickItem *findVisible(QQuickItem *root,
                                   const std::function<bool(QQuickItem *)> &matches)
    {
        if (!root->isVisible()) {
            return nullptr;
        }
        if (matches(root)) {
            return root;
        }
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = findVisible(child, matches)) {
                return found;
            }
        }
        return nullptr;
    }

    // A mouse click in the middle of the item, as a user makes it.
    void click(QQuickItem *item) const
    {
        QTest::mouseClick(
            window, Qt::LeftButton, {},
            item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }

    QQuickItem *page = nullptr;
    ReceiveScreenState *state = nullptr;
};
