#include "app_fixture.h"
#include "file_manager_items.h"
#include "home_screen_state.h"
#include "launcher_progress.h"
#include "loopback_receivers.h"
#include "send_run.h"
#include "test_support.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusError>
#include <QDBusMessage>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// What a file manager on the session bus was asked; it answers with an error when told to.
class FileManagerRecorder : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> asked;
    bool refuse = false;

public Q_SLOTS:
    void ShowItems(const QStringList &uris, const QString &startupId)
    {
        Q_UNUSED(startupId)
        asked.append(uris);
        if (refuse) {
            sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show that"));
        }
    }
};

// Every launcher entry update on the bus, by the entry it is for.
class LauncherRecorder : public QObject {
    Q_OBJECT

public:
    struct Update {
        bool visible;
        double progress;
    };
    QHash<QString, QList<Update>> updates;

public Q_SLOTS:
    void update(const QString &appUri, const QVariantMap &properties)
    {
        updates[appUri].append({properties.value(QStringLiteral("progress-visible")).toBool(),
                                properties.value(QStringLiteral("progress"), -1.0).toDouble()});
    }
};

} // namespace

// The desktop's services as a desktop offers them: a small service on the test's own session
// bus, on a connection of its own, records what the application asked.
class TestDesktopServices : public QObject {
    Q_OBJECT

    QDBusConnection _service = QDBusConnection::connectToBus(QDBusConnection::SessionBus,
                                                             QStringLiteral("recorder"));
    QTemporaryDir _scratch;

    // An opener that notes the path it was given instead of opening it.
    QString openerLog() const { return _scratch.filePath(QStringLiteral("opened.txt")); }
    QStringList opened() const
    {
        if (!QFile::exists(openerLog())) {
            return {};
        }
        return QString::fromUtf8(readFile(openerLog())).split('\n', Qt::SkipEmptyParts);
    }

    // Every launcher entry update any connection sends, as a dock hears them.
    bool listen(LauncherRecorder &recorder)
    {
        return _service.connect(QString(), QString(),
                                QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                QStringLiteral("Update"), &recorder,
                                SLOT(update(QString, QVariantMap)));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(_service.isConnected(), "no session bus: run under dbus-run-session");
        const QString opener = _scratch.filePath(QStringLiteral("opener.sh"));
        QFile script(opener);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + openerLog().toUtf8() + "'\n");
        script.close();
        script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                              QFileDevice::ExeOwner);
        qputenv("SKIMLANE_OPEN_COMMAND", QFile::encodeName(opener));
    }

    // Open Folder on a received file: the file manager selects it; without one, or when it
    // refuses, the folder opens as before.
    void showInFolderSelectsTheFile_data()
    {
        QTest::addColumn<QString>("fileManager");
        QTest::addColumn<bool>("folderOpened");
        QTest::newRow("none on the bus") << "none" << true;
        QTest::newRow("answers") << "answers" << false;
        QTest::newRow("refuses") << "refuses" << true;
    }
    void showInFolderSelectsTheFile()
    {
        QFETCH(QString, fileManager);
        QFETCH(bool, folderOpened);
        QFile::remove(openerLog());
        FileManagerRecorder recorder;
        recorder.refuse = fileManager == QLatin1String("refuses");
        const QString service = QStringLiteral("org.freedesktop.FileManager1");
        if (fileManager != QLatin1String("none")) {
            QVERIFY(_service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"),
                                            &recorder, QDBusConnection::ExportAllSlots));
            QVERIFY(_service.registerService(service));
        }
        AppFixture app;
        FileManagerItems items(QDBusConnection::sessionBus());
        app.context->setFileHighlighter(&items);
        HomeScreenState home(*app.context);
        const QString file = app.homePath(QStringLiteral("report one.pdf"));
        writeRandomFile(file, 10);

        home.showInFolder(file);
        const QString folder = QFileInfo(file).absolutePath();
        if (folderOpened) {
            QVERIFY(QTest::qWaitFor([&] { return !opened().isEmpty(); }, 10000));
            QCOMPARE(opened(), QStringList{folder});
        } else {
            QVERIFY(QTest::qWaitFor([&] { return !recorder.asked.isEmpty(); }, 10000));
            // Nothing else opens meanwhile.
            QTest::qWait(500);
            QVERIFY(opened().isEmpty());
        }
        if (fileManager != QLatin1String("none")) {
            QCOMPARE(recorder.asked,
                     QList<QStringList>{{QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded)}});
            QVERIFY(recorder.asked.first().first().endsWith(QLatin1String("report%20one.pdf")));
        }
        _service.unregisterService(service);
        _service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    }

    // A send of three files to a receiver on loopback: both taskbar entries show a bar that only
    // grows while the files go, and take it away at the end.
    void launcherProgressFollowsASendAndAReceive()
    {
        LauncherRecorder recorder;
        QVERIFY(listen(recorder));
        AppFixture app;
        Receiver receiver(QStringLiteral("127.0.0.1"), app.config.transferPort, true);
        QVERIFY(receiver.listening);
        const QString sendUri = QStringLiteral("application://sender.desktop");
        const QString receiveUri = QStringLiteral("application://receiver.desktop");
        const LauncherProgress sendBar(*app.engine, QDBusConnection::sessionBus(), sendUri);
        const LauncherProgress receiveBar(*receiver.engine, QDBusConnection::sessionBus(),
                                          receiveUri);
        QList<SendFile> files;
        for (int i = 0; i < 3; ++i) {
            const QString path = app.homePath(QStringLiteral("f%1.bin").arg(i));
            writeRandomFile(path, 6'000'000, i + 1);
            files.append(SendFile::at(path));
        }
        const auto run = SendRun::create(
            *app.engine, files, {{QStringLiteral("127.0.0.1"), QStringLiteral("receiver")}});
        bool ended = false;
        connect(run.get(), &SendRun::finished, this, [&ended] { ended = true; });
        run->start();
        QVERIFY(QTest::qWaitFor([&] { return ended; }, 30000));
        QCOMPARE(receiver.stored().size(), 3);

        for (const QString &uri : {sendUri, receiveUri}) {
            QVERIFY(QTest::qWaitFor(
                [&] {
                    const auto &seen = recorder.updates.value(uri);
                    return !seen.isEmpty() && !seen.last().visible;
                },
                5000));
            const QList<LauncherRecorder::Update> seen = recorder.updates.value(uri);
            QVERIFY2(seen.size() >= 3, qPrintable(uri));
            double last = -1.0;
            for (qsizetype i = 0; i + 1 < seen.size(); ++i) {
                QVERIFY2(seen[i].visible, qPrintable(uri));
                QVERIFY(seen[i].progress >= last && seen[i].progress <= 1.0);
                last = seen[i].progress;
            }
            // The bar went past the first file before the end, and once taken away it stays so.
            QVERIFY2(last > 1.0 / 3.0, qPrintable(QString::number(last)));
            QCOMPARE(seen.last().visible, false);
            QCOMPARE(std::count_if(seen.cbegin(), seen.cend(),
                                   [](const LauncherRecorder::Update &u) { return !u.visible; }),
                     1);
        }
    }

    // A run cancelled between two files says nothing more: the bar still goes.
    void aBatchWhoseNextFileNeverComesLeavesTheTaskbar()
    {
        LauncherRecorder recorder;
        QVERIFY(listen(recorder));
        AppFixture app;
        const QString uri = QStringLiteral("application://cancelled.desktop");
        LauncherProgress bar(*app.engine, QDBusConnection::sessionBus(), uri);
        TransferEvent first;
        first.status = TransferStatus::completed;
        first.direction = TransferDirection::send;
        first.progress = 1.0;
        first.batchId = QStringLiteral("0-123");
        first.batchCount = 2;
        first.currentIndex = 1;
        Q_EMIT app.engine->transferEvents(first);
        QVERIFY(bar.isVisible());
        QCOMPARE(bar.progress(), 0.5);
        QVERIFY(QTest::qWaitFor([&] { return !bar.isVisible(); }, 6000));
        QVERIFY(QTest::qWaitFor([&] { return recorder.updates.value(uri).size() == 2; }, 5000));
        QCOMPARE(recorder.updates.value(uri).last().visible, false);
    }
};

QTEST_GUILESS_MAIN(TestDesktopServices)
#include "tst_desktop_services.moc"
