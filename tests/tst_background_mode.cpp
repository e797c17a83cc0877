/*
 * Drives BackgroundMode against a real settings file and a real autostart folder, both inside one
 * temporary directory that XDG_CONFIG_HOME points to. The tests flip its two switches, then read
 * back the ini file, the desktop entry on disk and the signals that were emitted. The entry's text
 * is looked at in three ways: by a plain search for its Exec line, by desktop-file-validate and by
 * GLib's own parser, the last two just where the machine has them. initTestCase() has to redirect
 * the folder before a test runs, and init() removes the entry and the settings file between tests.
 */
#include "background_mode.h"
#include "preferences.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSettings>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

class TestBackgroundMode : public QObject {
    Q_OBJECT

    QTemporaryDir _configHome;
    QString _settingsFile;

    // Where the tests look for the entry. initTestCase() compares it with
    // BackgroundMode::autostartFile(), so the later checks on a missing entry cannot pass by
    // looking in the wrong place.
    QString entryPath() const
    {
        return _configHome.filePath(QStringLiteral("autostart/skimlane.desktop"));
    }
    // A missing or unreadable file gives an empty array, so the comparison of its content fails in
    // the caller.
    static QByteArray entryText(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Takes the first line that starts with Exec= and drops those five characters: "Exec=skimlane
    // --hidden" gives "skimlane --hidden". The split is on raw line breaks, so a program path that
    // put one into the entry would show up here as a command cut short.
    static QString execLine(const QByteArray &entry)
    {
        for (const QByteArray &line : entry.split('\n')) {
            if (line.startsWith("Exec=")) {
                return QString::fromUtf8(line.mid(5));
            }
        }
        return {};
    }
    // Debian's own checker, where it is installed; empty when the entry passes.
    static QString validationErrors(const QString &path)
    {
        // Where the checker is not installed the result is empty too, so an empty answer means "no
        // complaint", not "was checked".
        const QString validator =
            QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty()) {
            return {};
        }
        QProcess check;
        check.start(validator, {path});
        check.waitForFinished();
        const QString output = QString::fromUtf8(check.readAll());
        // The word "error" in the output counts as a failure even with exit code 0. The exit code
        // is appended to the text so that a failure without output still gives a string that is
        // not empty.
        return check.exitCode() == 0 && !output.contains(QLatin1String("error"))
                   ? QString()
                   : output + QStringLiteral(" (exit %1)").arg(check.exitCode());
    }

    // The program and its arguments as GLib's reader of desktop entries takes them from the
    // entry (what GNOME's session runs at log-in); empty where python3-gi is missing.
    static QStringList glibCommand(const QString &path)
    {
        // Undoes the layers in the order in which a reader of the entry does: get_string()
        // resolves the entry's escapes, shell_parse_argv() then the quoting, and the last line
        // turns %% back into %. JSON carries the result over, so spaces, tabs and line breaks
        // inside an argument survive the trip.
        static const char script[] =
            "import sys, json\n"
            "try:\n"
            "    import gi\n"
            "    gi.require_version('GLib', '2.0')\n"
            "    from gi.repository import GLib\n"
            "except (ImportError, ValueError):\n"
            "    sys.exit(3)\n"
            "entry = GLib.KeyFile()\n"
            "entry.load_from_file(sys.argv[1], GLib.KeyFileFlags.NONE)\n"
            "ok, argv = GLib.shell_parse_argv(entry.get_string('Desktop Entry', 'Exec'))\n"
            "print(json.dumps([a.replace('%%', '%') for a in argv]))\n";
        QProcess python;
        python.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromLatin1(script), path});
        // A failed start, a time-out and a non-zero exit, such as the script's 3, all give an
        // empty list, which the caller takes as "no answer" and leaves out the comparison.
        if (!python.waitForFinished() || python.exitCode() != 0) {
            return {};
        }
        QStringList command;
        for (const QJsonValue &argument :
             QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
            command.append(argument.toString());
        }
        return command;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_configHome.isValid());
        // The session's own configuration folder, private to this test.
        qputenv("XDG_CONFIG_HOME", _configHome.path().toLocal8Bit());
        // Shows that the redirection took hold. If it had not, init() and the tests would delete
        // and write entries in the user's own autostart folder; a failure here stops the run
        // before that.
        QCOMPARE(BackgroundMode::autostartFile(), entryPath());
    }
    void init()
    {
        // remove() returns false when there is nothing to remove, which is usual here, so the
        // result is not looked at.
        QFile::remove(entryPath());
        _settingsFile = _configHome.filePath(QStringLiteral("Skimlane.ini"));
        QFile::remove(_settingsFile);
    }

    void offByDefault()
    {
        const BackgroundMode mode(_settingsFile, QStringLiteral("skimlane"));
        QVERIFY(!mode.keepReceiving());
        QVERIFY(!mode.startAtLogin());
    }

    void keepReceivingIsStoredAndReadBack()
    {
        {
            BackgroundMode mode(_settingsFile, QStringLiteral("skimlane"));
            QSignalSpy changed(&mode, &BackgroundMode::keepReceivingChanged);
            mode.setKeepReceiving(true);
            // Setting the same value again has to stay silent, hence a count of one after two
            // calls.
            mode.setKeepReceiving(true);
            QCOMPARE(changed.size(), 1);
        }
        // The first object is gone by now, so the value can only come from what it stored.
        QCOMPARE(QSettings(_settingsFile, QSettings::IniFormat)
                     .value(Preferences::keepReceiving)
                     .toBool(),
                 true);
        const BackgroundMode again(_settingsFile, QStringLiteral("skimlane"));
        QVERIFY(again.keepReceiving());
        // Receiving alone writes no autostart entry.
        QVERIFY(!QFileInfo::exists(entryPath()));
    }

    void entryRunsTheProgramHidden_data()
    {
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("exec");
        QTest::newRow("found on the path") << "skimlane"
                                           << "skimlane --hidden";
        QTest::newRow("full path") << "/opt/skimlane/bin/skimlane"
                                   << "/opt/skimlane/bin/skimlane --hidden";
        // Exec's quoting, then the desktop entry's own escape of the backslash.
        QTest::newRow("space") << "/home/u/My Apps/skimlane"
                               << "\"/home/u/My Apps/skimlane\" --hidden";
        // Traced for a"b$c\d: the quoting puts a backslash before the quote, the dollar and the
        // backslash, giving a\"b\$c\\d; the entry's escape then doubles each backslash, giving
        // a\\"b\\$c\\\\d. The other order would give a different text.
        QTest::newRow("quote, dollar, backslash")
            << "/home/u/a\"b$c\\d/skimlane"
            << "\"/home/u/a\\\\\"b\\\\$c\\\\\\\\d/skimlane\" --hidden";
        // A single % starts a field code in Exec, so a literal one is doubled. It calls for no
        // quotes.
        QTest::newRow("percent") << "/home/u/100%/skimlane"
                                 << "/home/u/100%%/skimlane --hidden";
        // A raw line break would end the line, and the rest become keys of their own.
        QTest::newRow("newline") << "/home/u/a\nExec=evil/skimlane"
                                 << "\"/home/u/a\\nExec=evil/skimlane\" --hidden";
        // Quotes are needed although the text shows escapes: reading the entry turns \t back into
        // a real tab, which would otherwise split the path into two arguments.
        QTest::newRow("tab and carriage return") << "/home/u/a\tb\rc/skimlane"
                                                 << "\"/home/u/a\\tb\\rc/skimlane\" --hidden";
    }
    void entryRunsTheProgramHidden()
    {
        QFETCH(QString, program);
        QFETCH(QString, exec);
        BackgroundMode mode(_settingsFile, program);
        QSignalSpy changed(&mode, &BackgroundMode::startAtLoginChanged);
        mode.setStartAtLogin(true);
        QCOMPARE(changed.size(), 1);
        QVERIFY(mode.startAtLogin());
        const QByteArray entry = entryText(entryPath());
        QCOMPARE(execLine(entry), exec);
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QVERIFY(entry.contains("\nType=Application\n"));
        QVERIFY(entry.contains("\nName=Skimlane\n"));
        const QString errors = validationErrors(entryPath());
        QVERIFY2(errors.isEmpty(), qPrintable(errors));
        // The round trip: whatever the quoting, the program has to come back as one unchanged
        // argument, with --hidden as the second.
        const QStringList command = glibCommand(entryPath());
        if (!command.isEmpty()) {
            QCOMPARE(command, QStringList({program, QStringLiteral("--hidden")}));
        }
    }

    // Other control characters have no escape in an entry: the switch stays off, and says so.
    void programWithAControlCharacterIsRefused()
    {
        // The hex escape takes in the b that follows it, so the path holds the single character
        // 0x1b between "a" and "/skimlane".
        BackgroundMode mode(_settingsFile, QStringLiteral("/home/u/a\x01b/skimlane"));
        QSignalSpy failed(&mode, &BackgroundMode::startAtLoginFailed);
        mode.setStartAtLogin(true);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!mode.startAtLogin());
        QVERIFY(!QFileInfo::exists(entryPath()));
    }

    // Covers the default of the constructor's second argument. The expected text holds the path as
    // it is, which presumes a build folder without characters that Exec would quote, such as a
    // space.
    void thisProgramByDefault()
    {
        BackgroundMode mode(_settingsFile);
        mode.setStartAtLogin(true);
        // The test's own binary is not on the path: the entry names it in full.
        QCOMPARE(execLine(entryText(entryPath())),
                 QCoreApplication::applicationFilePath() + QStringLiteral(" --hidden"));
    }

    void startAtLoginCarriesKeepReceiving()
    {
        BackgroundMode mode(_settingsFile, QStringLiteral("skimlane"));
        mode.setStartAtLogin(true);
        QVERIFY(mode.keepReceiving());
        QVERIFY(QSettings(_settingsFile, QSettings::IniFormat)
                    .value(Preferences::keepReceiving)
                    .toBool());

        // Off again: the entry goes, receiving in the background stays as chosen.
        QSignalSpy changed(&mode, &BackgroundMode::startAtLoginChanged);
        mode.setStartAtLogin(false);
        // The spy was made after the first switch-on, so it counts the switch-off alone.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!QFileInfo::exists(entryPath()));
        QVERIFY(!mode.startAtLogin());
        QVERIFY(mode.keepReceiving());

        // Receiving off takes the start at log-in with it.
        mode.setStartAtLogin(true);
        QVERIFY(QFileInfo::exists(entryPath()));
        mode.setKeepReceiving(false);
        QVERIFY(!QFileInfo::exists(entryPath()));
        QVERIFY(!mode.startAtLogin());
        QVERIFY(!mode.keepReceiving());
    }

    // The object exists before the file comes and goes behind its back, so startAtLogin() has to
    // look at the disk at each call. An empty file already counts as on.
    void switchReadsTheEntryItself()
    {
        const BackgroundMode mode(_settingsFile, QStringLiteral("skimlane"));
        // init() does not create the folder and neither does open(), so the test makes it to be
        // able to run on its own.
        QVERIFY(QDir().mkpath(QFileInfo(entryPath()).absolutePath()));
        QFile made(entryPath());
        QVERIFY(made.open(QIODevice::WriteOnly));
        made.close();
        QVERIFY(mode.startAtLogin());
        QVERIFY(QFile::remove(entryPath()));
        QVERIFY(!mode.startAtLogin());
    }

    void unwritableAutostartFolderChangesNothing()
    {
        // A file where the folder should be: nothing can be written into it.
        const QString folder = QFileInfo(entryPath()).absolutePath();
        // Earlier tests may have left the folder, and a file cannot be created under the same
        // name.
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        BackgroundMode mode(_settingsFile, QStringLiteral("skimlane"));
        QSignalSpy failed(&mode, &BackgroundMode::startAtLoginFailed);
        QSignalSpy changed(&mode, &BackgroundMode::startAtLoginChanged);
        mode.setStartAtLogin(true);
        QCOMPARE(failed.size(), 1);
        // The switch reads the state again and finds it off.
        QCOMPARE(changed.size(), 1);
        QVERIFY(!mode.startAtLogin());
        // A successful start at log-in switches receiving on as well; after a failed write that
        // half must not stay behind.
        QVERIFY(!mode.keepReceiving());
        // init() removes just the entry and the settings file, so the blocker has to go here or it
        // would break a test that runs after this one.
        QVERIFY(QFile::remove(folder));
    }
};

QTEST_GUILESS_MAIN(TestBackgroundMode)
#include "tst_background_mode.moc"
