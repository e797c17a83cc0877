#pragma once

#include "app_context.h"
#include "language_service.h"
#include "send_screen_state.h"
#include "test_support.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QUdpSocket>

#include <memory>

// The Send screen in a window of its own, as the application shows it, over a private engine,
// language and preferences store.
class SendScreenWindow {
public:
    SendScreenWindow()
    {
        TransferServiceConfig config;
        config.transferPort = freeTcpPort();
        config.discoveryPort = freeUdpPort();
        config.settingsFile = _home.filePath(QStringLiteral("settings.ini"));
        engine = std::make_unique<TransferService>(config);
        language = std::make_unique<LanguageController>(config.settingsFile);
        context = std::make_unique<AppContext>(*engine, *language, config.settingsFile);
        _qml = std::make_unique<QQmlEngine>();
        // Where the application's module keeps its qmldir.
        _qml->addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(_qml.get());
        component.setData(R"(
            import QtQuick
            import QtQuick.Controls
            import QtQuick.Controls.Material
            import Skimlane
            ApplicationWindow {
                width: 480
                height: 1000
                visible: true
                color: Theme.background
                font.family: Theme.bodyFont
                Material.theme: Material.Dark
                Material.primary: Theme.primary
                Material.accent: Theme.secondary
                Material.background: Theme.background
                Material.foreground: "white"
                property alias stack: stack
                StackView {
                    id: stack
                    anchors.fill: parent
                    LayoutMirroring.enabled: AppContext.rightToLeft
                    LayoutMirroring.childrenInherit: true
                    initialItem: Item {}
                    Component.onCompleted: push(Qt.resolvedUrl("qrc:/Skimlane/qml/SendScreen.qml"),
                                                {}, StackView.Immediate)
                }
            })",
                          QUrl(QStringLiteral("qrc:/gallery/Window.qml")));
        _window.reset(qobject_cast<QQuickWindow *>(component.create()));
        if (!_window) {
            error = component.errorString();
            return;
        }
        auto *stack = _window->property("stack").value<QQuickItem *>();
        page = stack ? stack->property("currentItem").value<QQuickItem *>() : nullptr;
        state = page ? page->property("screenState").value<SendScreenState *>() : nullptr;
    }
    ~SendScreenWindow()
    {
        _window.reset();
        _qml.reset();
    }

    bool isReady() const { return state != nullptr; }
    QQuickWindow *window() const { return _window.get(); }
    quint16 transferPort() const { return engine->config().transferPort; }
    QString home() const { return _home.path(); }

    // A presence datagram heard by the screen's discovery.
    void announce(const QString &name, const QString &ip) const
    {
        QUdpSocket socket;
        socket.writeDatagram(QStringLiteral("Lumenrift:%1:%2").arg(name, ip).toUtf8(),
                             QHostAddress::LocalHost, engine->config().discoveryPort);
    }
    bool hear(const QList<std::pair<QString, QString>> &devices) const
    {
        return QTest::qWaitFor([&] {
            for (const auto &[name, ip] : devices) {
                announce(name, ip);
            }
            return state->deviceList().devices().size() >= devices.size();
        });
    }

    std::unique_ptr<TransferService> engine;
    std::unique_ptr<LanguageController> language;
    std::unique_ptr<AppContext> context;
    QQuickItem *page = nullptr;
    SendScreenState *state = nullptr;
    QString error;

private:
    QTemporaryDir _home;
    std::unique_ptr<QQmlEngine> _qml;
    std::unique_ptr<QQuickWindow> _window;
};
