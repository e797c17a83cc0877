#pragma once

#include "app_context.h"
#include "background_mode.h"
#include "language_service.h"
#include "test_support.h"
#include "transfer_service.h"
#include "transfer_store.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QQmlEngine>
#include <QTemporaryDir>

#include <memory>

// What the screens run on, made private for one test: a home folder (so the received-files
// folder is inside it), a preferences file, an engine on free ports and the shared context.
class AppFixture {
    QTemporaryDir _home;

public:
    // storeFile: where the engine records what it stored; empty keeps it in memory.
    explicit AppFixture(const QString &storeFile = {})
    {
        qputenv("HOME", QFile::encodeName(_home.path()));
        // The session's configuration (the autostart entry) stays inside the test's home too.
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(_home.filePath(QStringLiteral(".config"))));
        config.transferPort = freeTcpPort();
        config.discoveryPort = freeUdpPort();
        config.storeFile = storeFile;
        engine = std::make_unique<TransferService>(config);
        language = std::make_unique<LanguageController>(settingsFile);
        context = std::make_unique<AppContext>(*engine, *language, settingsFile);
        background = std::make_unique<BackgroundMode>(settingsFile);
    }

    // What the application's QML engine is given by main.
    void serve(QQmlEngine &qml) const
    {
        context->serve(qml);
        background->serve(qml);
    }

    QString receivedFolder() const { return context->receivedFolder(); }
    // Records the file at path as received just now, as the engine does when it stores one.
    void recordReceived(const QString &path) const
    {
        engine->store().recordReceived({.time = QDateTime::currentDateTimeUtc(),
                                        .peerName = QStringLiteral("studio"),
                                        .peerAddress = QStringLiteral("127.0.0.1"),
                                        .fileName = QFileInfo(path).fileName(),
                                        .path = path,
                                        .identity = FileIdentity::of(path).value_or(FileIdentity{})});
    }
    QString homePath(const QString &name) const { return _home.filePath(name); }

    // A second engine that sends to this one over loopback.
    std::unique_ptr<TransferService> makeSender() const
    {
        TransferServiceConfig senderConfig = config;
        senderConfig.discoveryPort = freeUdpPort();
        senderConfig.storeFile.clear();
        return std::make_unique<TransferService>(senderConfig);
    }

    TransferServiceConfig config;
    // The window's preferences store.
    const QString settingsFile = _home.filePath(QStringLiteral("settings.ini"));
    std::unique_ptr<TransferService> engine;
    std::unique_ptr<LanguageController> language;
    std::unique_ptr<AppContext> context;
    // What QML's BackgroundMode answers, as main makes it.
    std::unique_ptr<BackgroundMode> background;
};
