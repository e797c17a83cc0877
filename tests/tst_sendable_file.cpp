/*
 * Checks which paths sendRefusal lets through and which reason it gives for the others, and which
 * URLs localPathOf turns into a local path. initTestCase builds one temporary folder with a sample
 * of each kind of entry, and the later slots only look these up by name. Since file permissions do
 * not stop root, the refusal table goes through a helper that gives up root in a child process
 * first.
 */
#include "sendable_file.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

class TestSendableFile : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    QString path(const QString &name) const { return _dir.filePath(name); }

    // As root every file is readable: the check then runs in a child that is nobody.
    static SendRefusal refusalAsAUser(const QString &path)
    {
        if (::geteuid() != 0) {
            return sendRefusal(path);
        }
        // The switch of user cannot be undone, so it happens in a child and the test itself stays
        // root for the remaining slots.
        const pid_t child = ::fork();
        if (child == 0) {
            // The group has to change first: after setuid the process is no longer root and setgid
            // would fail.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
                ::_exit(100);
            }
            ::_exit(static_cast<int>(sendRefusal(path)));
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        // An exit status keeps only its low 8 bits, so the values of SendRefusal have to stay
        // below 256, and apart from the 100 used above for a failed switch.
        return static_cast<SendRefusal>(WEXITSTATUS(status));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        // Open to the user that reads as nobody.
        QCOMPARE(::chmod(QFile::encodeName(_dir.path()).constData(), 0755), 0);
        QFile file(path(QStringLiteral("file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("data");
        file.close();
        QFile empty(path(QStringLiteral("empty")));
        QVERIFY(empty.open(QIODevice::WriteOnly));
        empty.close();
        QVERIFY(QDir(_dir.path()).mkdir(QStringLiteral("folder")));
        QVERIFY(QFile::link(path(QStringLiteral("file.txt")), path(QStringLiteral("to file"))));
        QVERIFY(QFile::link(path(QStringLiteral("folder")), path(QStringLiteral("to folder"))));
        // A symbolic link can be made to a name that does not exist; "gone" is never created, so
        // this one leads nowhere.
        QVERIFY(QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("dangling"))));
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
        QFile secret(path(QStringLiteral("secret")));
        QVERIFY(secret.open(QIODevice::WriteOnly));
        secret.close();
        // An empty permission set is mode 0, so even the owner cannot open the file unless it is
        // root.
        QVERIFY(secret.setPermissions({}));
        QVERIFY(QDir(_dir.path()).mkdir(QStringLiteral("locked")));
        QCOMPARE(::chmod(QFile::encodeName(path(QStringLiteral("locked"))).constData(), 0), 0);
    }

    void refusal_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<SendRefusal>("refusal");
        QTest::newRow("file") << "file.txt" << SendRefusal::none;
        QTest::newRow("empty file") << "empty" << SendRefusal::none;
        QTest::newRow("link to a file") << "to file" << SendRefusal::none;
        QTest::newRow("missing") << "missing.txt" << SendRefusal::missing;
        QTest::newRow("link to nothing") << "dangling" << SendRefusal::missing;
        QTest::newRow("folder") << "folder" << SendRefusal::none;
        QTest::newRow("link to a folder") << "to folder" << SendRefusal::none;
        QTest::newRow("unreadable folder") << "locked" << SendRefusal::unreadable;
        QTest::newRow("pipe without a writer") << "pipe" << SendRefusal::special;
        QTest::newRow("device") << "/dev/null" << SendRefusal::special;
        QTest::newRow("unreadable") << "secret" << SendRefusal::unreadable;
    }
    void refusal()
    {
        QFETCH(QString, name);
        QFETCH(SendRefusal, refusal);
        QElapsedTimer clock;
        clock.start();
        // absoluteFilePath puts the folder before plain names but gives an absolute name back
        // unchanged, so the "/dev/null" row reaches the real device.
        QCOMPARE(refusalAsAUser(QDir(_dir.path()).absoluteFilePath(name)), refusal);
        // Nothing waits: a pipe is never opened.
        QVERIFY(clock.elapsed() < 2000);
    }

    void socketIsSpecial()
    {
        QLocalServer server;
        // A name that starts with a slash is used by QLocalServer as the path of the socket file,
        // so the entry appears inside the test folder.
        QVERIFY(server.listen(path(QStringLiteral("socket"))));
        QCOMPARE(sendRefusal(path(QStringLiteral("socket"))), SendRefusal::special);
    }

    void unreadableTellsWhy()
    {
        if (::geteuid() == 0) {
            QSKIP("root reads every file; the refusal itself is checked as nobody above");
        }
        QString reason;
        QCOMPARE(sendRefusal(path(QStringLiteral("secret")), &reason), SendRefusal::unreadable);
        // Without its first letter the word matches both "Permission" and "permission".
        QVERIFY2(reason.contains(QLatin1String("ermission")), qPrintable(reason));
    }

    void localPath_data()
    {
        QTest::addColumn<QUrl>("url");
        QTest::addColumn<QString>("path");
        QTest::newRow("file URL") << QUrl(QStringLiteral("file:///tmp/a%20b.txt")) << "/tmp/a b.txt";
        QTest::newRow("this machine by name")
            << QUrl(QStringLiteral("file://localhost/tmp/x")) << "/tmp/x";
        // A file URL that names a host other than localhost is not on this machine; the empty path
        // says so.
        QTest::newRow("another host") << QUrl(QStringLiteral("file://host/share/x")) << "";
        QTest::newRow("another scheme") << QUrl(QStringLiteral("https://example.org/x")) << "";
        // fromLocalFile takes # and ? as plain characters of the name, where parsing the same text
        // as a URL would split off a fragment and a query.
        QTest::newRow("from a path") << QUrl::fromLocalFile(QStringLiteral("/a/#b?c"))
                                     << "/a/#b?c";
    }
    void localPath()
    {
        QFETCH(QUrl, url);
        QFETCH(QString, path);
        QCOMPARE(localPathOf(url), path);
    }
};

QTEST_GUILESS_MAIN(TestSendableFile)
#include "tst_sendable_file.moc"
