/*
 * Loads a small QML window whose stack pushes the Send screen at once, then looks up the window,
 * the page and its screenState for the test. The constructor returns early when loading fails and
 * leaves the pointers null, so isReady() has to be asked before anything else is used. Device
 * tests go through hear(), which sends loopback datagrams to the discovery port and waits for the
 * state's device list to grow.
 */
#pragma once

#include "app_fixture.h"
#include "app_fonts.h"
#include "send_screen_state.h"
#include "window_fixture.h"

#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUdpSocket>

// The Send screen alone in the application's window dress, on a private engine. Without the
// Home screen nothing listens on the transfer port, so receivers on 127.0.0.x may.
class SendScreenWindow : public AppFixture {
public:
    SendScreenWindow()
    {
        loadAppFonts();
        _qml.addImportPath(QStringLiteral("qrc:/"));
        serve(_qml);
        _qml.loadData(R"(
            import QtQuick
            import QtQuick.Controls
            import Skimlane.Common
            ApplicationWindow {
                width: 480
                height: 1000
                visible: true
                color: Theme.background
                font.family: Theme.bodyFont
                StackView {
                    objectName: "pageStack"
                    anchors.fill: parent
                    LayoutMirroring.enabled: AppContext.rightToLeft
                    LayoutMirroring.childrenInherit: true
                    initialItem: Item {}
                    Component.onCompleted: push("qrc:/Skimlane/Send/SendScreen.qml", {},
                                                StackView.Immediate)
                }
            })",
                      // Beside the module's qmldir, as the application's own pages are.
                      QUrl(QStringLiteral("qrc:/Skimlane/Send/SendScreenWindow.qml")));
        if (_qml.rootObjects().isEmpty()) {
            return;
        }
        window = qobject_cast<QQuickWindow *>(_qml.rootObjects().constFirst());
        auto *stack = window->findChild<QQuickItem *>(QStringLiteral("pageStack"));
        // The immediate push is over by now, so currentItem is the Send screen. Had it failed,
        // this would be the empty initial Item, which has no screenState, and state would stay
        // null.
        page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        state = page ? page->property("screenState").value<SendScreenState *>() : nullptr;
    }

    bool isReady() const { return state != nullptr; }
    QImage shot(const QString &name) const { return WindowFixture::shotOf(window, name); }

    // A presence datagram heard by the screen's discovery.
    void announce(const QString &name, const QString &ip) const
    {
        QUdpSocket socket;
        socket.writeDatagram(QStringLiteral("Lumenrift:%1:%2").arg(name, ip).toUtf8(),
                             QHostAddress::LocalHost, config.discoveryPort);
    }
    bool hear(const QList<std::pair<QString, QString>> &devices) const
    {
        // Announces again on each poll, because a datagram sent before the discovery listens is
        // lost. Only the number of entries is compared, not their names or addresses.
        return QTest::qWaitFor([&] {
            for (const auto &[name, ip] : devices) {
                announce(name, ip);
            }
            return state->deviceList().devices().size() >= devices.size();
        });
    }

    // These objects belong to _qml and go with it.
    QQuickWindow *window = nullptr;
    QQuickItem *page = nullptr;
    SendScreenState *state = nullptr;

private:
    QQmlApplicationEngine _qml;
};
