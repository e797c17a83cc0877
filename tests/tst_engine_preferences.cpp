#include "app_fixture.h"
#include "cli_context.h"
#include "default_received_folder.h"
#include "device_name_state.h"
#include "engine_preferences.h"
#include "home_screen_state.h"
#include "preferences.h"

#include <QSysInfo>
#include <QTest>

// The engine never reads the preferences store: the window's context and the command-line tool
// give it the stored device name and always-accept setting, and the window its later changes.
class TestEnginePreferences : public QObject {
    Q_OBJECT

    static void store(const QString &file, const QString &name, bool alwaysAccept)
    {
        const auto store = Preferences::open(file);
        if (!name.isEmpty()) {
            store->setValue(Preferences::deviceName, name);
        }
        store->setValue(Preferences::alwaysAcceptTransfers, alwaysAccept);
        store->sync();
    }

private Q_SLOTS:
    void storedPreferencesReachTheEngine_data()
    {
        QTest::addColumn<QString>("storedName");
        QTest::addColumn<bool>("storedAccept");
        QTest::addColumn<QString>("runName"); // the command line's --name
        QTest::addColumn<bool>("runAccept");  // the command line's --yes
        QTest::addColumn<QString>("windowName");
        QTest::addColumn<bool>("windowAccept");
        QTest::addColumn<QString>("cliName");
        QTest::addColumn<bool>("cliAccept");
        const QString host = QSysInfo::machineHostName();
        QTest::newRow("nothing stored") << "" << false << "" << false //
                                        << host << false << host << false;
        QTest::newRow("stored") << "Ann laptop" << true << "" << false //
                                << "Ann laptop" << true << "Ann laptop" << true;
        QTest::newRow("stored with spaces") << "  Ann laptop " << false << "" << false //
                                            << "Ann laptop" << false << "Ann laptop" << false;
        QTest::newRow("not a name") << "ann:laptop" << false << "" << false //
                                    << host << false << host << false;
        QTest::newRow("the run's own") << "Ann laptop" << false << "studio" << true //
                                       << "Ann laptop" << false << "studio" << true;
    }
    void storedPreferencesReachTheEngine()
    {
        QFETCH(QString, storedName);
        QFETCH(bool, storedAccept);
        QFETCH(QString, runName);
        QFETCH(bool, runAccept);
        QFETCH(QString, windowName);
        QFETCH(bool, windowAccept);
        QFETCH(QString, cliName);
        QFETCH(bool, cliAccept);
        // Its home and configuration folder hold the command-line tool's store too.
        const AppFixture app;
        // Qt finds the user's folder once a run: each row's comes from its own home.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope,
                           app.homePath(QStringLiteral(".config")));
        store(app.settingsFile, storedName, storedAccept);
        store(Preferences::defaultFile(), storedName, storedAccept);
        QVERIFY(Preferences::defaultFile().startsWith(app.homePath({})));

        TransferService window(app.config);
        const AppContext context(window, *app.language, app.settingsFile);
        QCOMPARE(window.getDeviceName(), windowName);
        QCOMPARE(window.alwaysAccept(), windowAccept);

        TransferService cli(app.config);
        configureEngine(cli, CliOptions{.acceptAll = runAccept, .deviceName = runName});
        QCOMPARE(cli.getDeviceName(), cliName);
        QCOMPARE(cli.alwaysAccept(), cliAccept);
    }

    // What the user changes in the window reaches the running engine at once, and the store.
    void theWindowGivesItsChanges()
    {
        AppFixture app;
        HomeScreenState home(*app.context);
        home.start();
        QVERIFY(!app.engine->alwaysAccept());
        home.setAlwaysAccept(true);
        QVERIFY(app.engine->alwaysAccept());
        home.setAlwaysAccept(false);
        QVERIFY(!app.engine->alwaysAccept());
        QVERIFY(!Preferences::open(app.settingsFile)
                     ->value(Preferences::alwaysAcceptTransfers)
                     .toBool());

        DeviceNameState names(*app.context);
        QVERIFY(names.rename(QStringLiteral(" Studio PC ")));
        QCOMPARE(app.engine->getDeviceName(), QStringLiteral("Studio PC"));
        QCOMPARE(names.name(), QStringLiteral("Studio PC"));
        QCOMPARE(Preferences::open(app.settingsFile)->value(Preferences::deviceName).toString(),
                 QStringLiteral("Studio PC"));
    }

    void receivedFolder()
    {
        const AppFixture app;
        const auto store = Preferences::open(app.settingsFile);
        // None chosen: the default one, made.
        const QString folder = EnginePreferences::receivedFolder(*store);
        QCOMPARE(folder, app.homePath(QStringLiteral("Downloads/ShareFiles")));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(defaultReceivedFolder(), folder);
        // A chosen folder as it is, never made again behind the user's back.
        const QString gone = app.homePath(QStringLiteral("gone/../chosen"));
        store->setValue(Preferences::receivedFilesFolder, gone);
        QCOMPARE(EnginePreferences::receivedFolder(*store), app.homePath(QStringLiteral("chosen")));
        QVERIFY(!QFileInfo::exists(app.homePath(QStringLiteral("chosen"))));
    }
};

QTEST_GUILESS_MAIN(TestEnginePreferences)
#include "tst_engine_preferences.moc"
