#pragma once

#include "app_context.h"
#include "language_service.h"
#include "test_support.h"

#include <QDir>
#include <QTemporaryDir>

#include <memory>

// The receiving side of the application without its window: an engine on free ports with a
// private preferences store, a language and the context that the screens' state objects take.
// HOME points into a temporary folder, so received files land there.
class ReceivingApp {
public:
    ReceivingApp()
    {
        qputenv("HOME", _home.path().toUtf8());
        TransferServiceConfig config;
        config.transferPort = freeTcpPort();
        config.discoveryPort = freeUdpPort();
        config.settingsFile = settingsFile();
        engine = std::make_unique<TransferService>(config);
        log = std::make_unique<EventLog>(*engine);
        language = std::make_unique<LanguageController>(settingsFile());
        context = std::make_unique<AppContext>(*engine, *language, settingsFile());
    }

    quint16 port() const { return engine->config().transferPort; }
    QString settingsFile() const { return _home.filePath(QStringLiteral("settings.ini")); }
    QString homePath(const QString &name) const { return _home.filePath(name); }
    QString receivedFolder() const
    {
        return _home.filePath(QStringLiteral("Downloads/ShareFiles"));
    }

private:
    QTemporaryDir _home;

public:
    std::unique_ptr<TransferService> engine;
    std::unique_ptr<EventLog> log;
    std::unique_ptr<LanguageController> language;
    std::unique_ptr<AppContext> context;
};

// A second engine that sends real files to a receiver on loopback.
class LoopbackSender {
public:
    explicit LoopbackSender(quint16 receiverPort)
        : engine(configFor(receiverPort))
        , log(engine)
    {
    }

    // Writes a file of size random bytes in folder; answers its path.
    static QString makeFile(const QDir &folder, const QString &name, qint64 size, quint32 seed)
    {
        const QString path = folder.filePath(name);
        writeRandomFile(path, size, seed);
        return path;
    }

    bool send(const QString &path, int batchCount = 1, const QString &batchId = {},
              int currentIndex = 1)
    {
        return engine.sendFile(path, QStringLiteral("127.0.0.1"), batchCount, batchId,
                               currentIndex);
    }

    TransferService engine;
    EventLog log;

private:
    static TransferServiceConfig configFor(quint16 receiverPort)
    {
        TransferServiceConfig config;
        config.transferPort = receiverPort;
        config.discoveryPort = freeUdpPort();
        return config;
    }
};
