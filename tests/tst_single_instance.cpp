/*
 * Plays both sides of the single-instance protocol: a start that finds nobody at the socket in its
 * folder becomes the running copy, and a later one hands its arguments over that socket and waits
 * for the answer. Raw sockets and hand-built messages stand in for peers that crashed, hang, send
 * broken data or belong to another user. Both sides often live in this one process, so the waits
 * have to keep its event loop turning. The slots share one temporary folder, which init() closes
 * to others and clears of the socket before each test row. The slots that involve other users fork
 * children and need root.
 */
#include "single_instance.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cstring>
#include <ctime>
#include <functional>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Start = SingleInstance::Start;

namespace {

// Builds the bytes a start sends: for each argument its length as a 4-byte big-endian number and
// then its UTF-8 text, and at the end the mark 0xFFFFFFFF. For {"/a"} that is 00 00 00 02 2F 61 FF
// FF FF FF, ten bytes.
QByteArray handOverMessage(const QStringList &arguments)
{
    QByteArray message;
    const auto count = [&message](quint32 value) {
        char bytes[4];
        qToBigEndian(value, bytes);
        message.append(bytes, 4);
    };
    for (const QString &argument : arguments) {
        // The length counts bytes, not characters: "ü" is one QChar but two bytes of UTF-8.
        count(static_cast<quint32>(argument.toUtf8().size()));
        message.append(argument.toUtf8());
    }
    count(0xFFFFFFFF);
    return message;
}

// A raw local socket: bound (and listening, when asked) at path, or -1.
int boundSocket(const QString &path, bool listening)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // No terminator is copied; it comes from the zeroed address above, so the path has to be
    // shorter than sun_path.
    std::memcpy(address.sun_path, name.constData(), name.size());
    // Without listen() the socket file exists but a connect to it is refused, just as after a
    // crash.
    if (::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        (listening && ::listen(fd, 8) != 0)) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Runs work as the user in a child process, while this one goes on serving its event loop;
// answers the child's exit code.
int asUser(uid_t user, const std::function<int()> &work)
{
    const pid_t child = ::fork();
    // The child leaves through _exit, which skips destructors and exit handlers; a normal exit
    // would run the ones it inherited from the test.
    if (child == 0) {
        // The same number serves as user and group. The group goes first, as setuid gives up the
        // right to change it.
        if (::setgid(user) != 0 || ::setuid(user) != 0) {
            ::_exit(120);
        }
        ::_exit(work());
    }
    int status = 0;
    QElapsedTimer clock;
    clock.start();
    // A blocking waitpid would stop the event loop, and a child waiting for the running copy in
    // this process would then never be served. So the child is polled, and qWait handles events
    // between the polls.
    while (::waitpid(child, &status, WNOHANG) == 0 && clock.elapsed() < 20000) {
        QTest::qWait(20);
    }
    // A child ended by a signal has no exit code and gives -1, which differs from every real one
    // (0 to 255).
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    QString folder() const { return _dir.path(); }
    // Has to be the very name that SingleInstance uses inside its folder, since the tests plant
    // files, listeners and clients at this path.
    QString socketPath() const { return _dir.filePath(QStringLiteral("skimlane.socket")); }
    // Users made for this run, root only.
    QStringList _users;

    // Answers the new user's id, or 0 when useradd or the lookup fails. 0 is root's own id, so it
    // cannot be mistaken for a new user. The process id in the name keeps parallel runs apart:
    // process 4711 with suffix "l" makes "sk4711l".
    uid_t makeUser(const QString &suffix)
    {
        const QString name = QStringLiteral("sk%1%2").arg(::getpid()).arg(suffix);
        if (QProcess::execute(QStringLiteral("useradd"),
                              {QStringLiteral("--system"), QStringLiteral("--user-group"),
                               QStringLiteral("--no-create-home"), name}) != 0) {
            return 0;
        }
        // Noted before the lookup, so that cleanupTestCase removes the user even if the lookup
        // finds nothing.
        _users.append(name);
        const passwd *entry = ::getpwnam(name.toLocal8Bit().constData());
        return entry ? entry->pw_uid : 0;
    }

private Q_SLOTS:
    void init()
    {
        // Qt Test calls init() before each slot and each data row. Without this, a socket left by
        // one row would change the next, and so would the folder modes that the tests with other
        // users open up.
        QFile::remove(socketPath());
        QFile::setPermissions(folder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    void cleanupTestCase()
    {
        for (const QString &user : std::as_const(_users)) {
            QProcess::execute(QStringLiteral("userdel"), {user});
        }
    }

    // Nothing answers: this start becomes the running copy at once, without waiting out the
    // hand-over's deadline, also over what a crashed copy left behind.
    void nobodyRunningStartsAtOnce_data()
    {
        QTest::addColumn<QString>("leftOver");
        QTest::newRow("nothing") << "";
        QTest::newRow("a socket nobody listens on") << "socket";
        QTest::newRow("a plain file") << "file";
    }
    void nobodyRunningStartsAtOnce()
    {
        QFETCH(QString, leftOver);
        // Closing a bound socket does not remove its file, so the path stays behind with nobody on
        // it.
        if (leftOver == QLatin1String("socket")) {
            ::close(boundSocket(socketPath(), false));
        } else if (leftOver == QLatin1String("file")) {
            QFile file(socketPath());
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QElapsedTimer clock;
        clock.start();
        SingleInstance first(folder());
        QCOMPARE(QCoro::waitFor(first.start({QStringLiteral("/tmp/a")}, 3s)), Start::running);
        // Far below the 3 s deadline passed to start(), so a start that waited it out would fail
        // here.
        QVERIFY2(clock.elapsed() < 500, qPrintable(QString::number(clock.elapsed())));
        // Only the user can reach the socket.
        QCOMPARE(QFileInfo(socketPath()).permissions() &
                     (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup | QFile::WriteGroup),
                 QFile::Permissions());
    }

    // Without a private folder nothing is made anywhere else (not in the working folder).
    void noFolderNoSocket()
    {
        QTemporaryDir work;
        const QString before = QDir::currentPath();
        QDir::setCurrent(work.path());
        // An empty folder name must lead to "unavailable"; joined with a file name it would
        // otherwise give a path relative to the working folder.
        SingleInstance alone({});
        QCOMPARE(QCoro::waitFor(alone.start({})), Start::unavailable);
        QDir::setCurrent(before);
        QVERIFY(QDir(work.path()).isEmpty());
    }

    void secondStartHandsItsArgumentsOver()
    {
        SingleInstance running(folder());
        QCOMPARE(QCoro::waitFor(running.start({})), Start::running);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        SingleInstance second(folder());
        // A space, a non-ASCII letter, a newline and a last empty argument: a format that splits
        // at separators could break or lose these, while length prefixes keep them (the empty one
        // is simply length 0).
        const QStringList arguments{QStringLiteral("--hidden"), QStringLiteral("/a b/ü\nc.txt"),
                                    QString()};
        QCOMPARE(QCoro::waitFor(second.start(arguments)), Start::handedOver);
        // There is no extra wait here, so the running copy must emit its signal before the second
        // start learns that it handed over.
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), arguments);
        // And again: the running copy keeps listening.
        SingleInstance third(folder());
        QCOMPARE(QCoro::waitFor(third.start({})), Start::handedOver);
        // A start without arguments is announced too, with an empty list.
        QCOMPARE(received.size(), 2);
    }

    // As many paths as a shell passes: they stream, no message is too long.
    void manyLongPaths()
    {
        SingleInstance running(folder());
        QCOMPARE(QCoro::waitFor(running.start({})), Start::running);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        QStringList paths;
        for (int index = 0; index < 6000; ++index) {
            // "/home/u/" is 8 characters and the number is padded with zeros to 192, which makes
            // 200. With a 4-byte length each, 6000 paths and the end mark come to 6000 * 204 + 4 =
            // 1224004 bytes, more than a local socket buffers by default, so sending and receiving
            // must take turns.
            paths.append(QStringLiteral("/home/u/%1").arg(index, 192, 10, QLatin1Char('0')));
        }
        QCOMPARE(paths.constFirst().size(), 200);
        QElapsedTimer clock;
        clock.start();
        SingleInstance second(folder());
        QCOMPARE(QCoro::waitFor(second.start(paths)), Start::handedOver);
        QVERIFY2(clock.elapsed() < 2000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), paths);
    }

    // A copy that takes the connection and never answers, or drops every one: the start gives
    // up at its deadline, without spinning meanwhile, and takes nothing over.
    void runningCopyThatNeverAnswers_data()
    {
        QTest::addColumn<bool>("drops");
        QTest::newRow("silent") << false;
        QTest::newRow("drops each connection") << true;
    }
    void runningCopyThatNeverAnswers()
    {
        QFETCH(bool, drops);
        QLocalServer hung;
        QVERIFY(hung.listen(socketPath()));
        QList<QLocalSocket *> held;
        // Either closes each connection as soon as it comes in, or keeps it open without ever
        // reading from it, so that the large message below cannot drain.
        connect(&hung, &QLocalServer::newConnection, &hung, [&] {
            while (QLocalSocket *client = hung.nextPendingConnection()) {
                drops ? client->abort() : held.append(client);
            }
        });
        QElapsedTimer clock;
        clock.start();
        // std::clock counts processor time, not elapsed time. A start that polled in a tight loop
        // for its 1.5 s would use about 1.5 s of it and break the 0.75 limit, while one that
        // sleeps between attempts stays far below.
        const std::clock_t cpuBefore = std::clock();
        SingleInstance second(folder());
        QStringList paths;
        for (int index = 0; index < 6000; ++index) {
            paths.append(QStringLiteral("/home/u/%1").arg(index, 192, 10, QLatin1Char('0')));
        }
        QCOMPARE(QCoro::waitFor(second.start(paths, 1500ms)), Start::noAnswer);
        const double cpuSeconds = double(std::clock() - cpuBefore) / CLOCKS_PER_SEC;
        // The lower bound matters for the dropping peer: a lost connection must not end the start
        // before its deadline.
        QVERIFY(clock.elapsed() >= 1500);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(cpuSeconds < 0.75, qPrintable(QString::number(cpuSeconds)));
        QVERIFY(hung.isListening());
    }

    void malformedHandOvers_data()
    {
        QTest::addColumn<QByteArray>("message");
        QByteArray huge(4, '\0');
        // Only the length is sent, 67108864 as the bytes 04 00 00 00, and no text follows. The
        // claim alone must not lead to a delivery.
        qToBigEndian<quint32>(64 * 1024 * 1024, huge.data());
        QTest::newRow("an argument of 64 MiB") << huge;
        // Cuts off the 4-byte end mark. The argument "/a" itself arrives whole, but a list without
        // its end must not be delivered in part.
        QTest::newRow("ends before its end") << handOverMessage({QStringLiteral("/a")}).chopped(4);
    }
    void malformedHandOvers()
    {
        QFETCH(QByteArray, message);
        SingleInstance running(folder());
        QCOMPARE(QCoro::waitFor(running.start({})), Start::running);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        QLocalSocket client;
        client.connectToServer(socketPath());
        QVERIFY(client.waitForConnected(1000));
        client.write(message);
        // disconnectFromServer still sends what is waiting before it closes, so the running copy
        // gets the message and then the end of the connection.
        client.disconnectFromServer();
        // Client and running copy share this thread, so the message is only read while events are
        // handled here.
        QTest::qWait(200);
        QCOMPARE(received.size(), 0);
        // The running copy still serves the next start.
        SingleInstance next(folder());
        QCOMPARE(QCoro::waitFor(next.start({QStringLiteral("/b")})), Start::handedOver);
        // One signal in total: the good hand-over arrived and the broken one did not turn up late.
        QCOMPARE(received.size(), 1);
    }

    // XDG_RUNTIME_DIR is used only when it is the user's own and closed to others.
    void defaultFolderIsPrivate()
    {
        QTemporaryDir home;
        const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
        const QByteArray cache = qgetenv("XDG_CACHE_HOME");
        // Points the cache into the temporary folder, so that a fallback folder made there does
        // not land in the real cache of whoever runs the test.
        qputenv("XDG_CACHE_HOME", home.filePath(QStringLiteral("cache")).toLocal8Bit());
        // A failed check returns from the slot early; the guard puts the variables back on that
        // way out as well.
        const auto restore = qScopeGuard([&] {
            qputenv("XDG_RUNTIME_DIR", runtime);
            qputenv("XDG_CACHE_HOME", cache);
        });
        const QString own = home.filePath(QStringLiteral("runtime"));
        QVERIFY(QDir().mkdir(own));
        QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner |
                                               QFile::ExeOwner));
        qputenv("XDG_RUNTIME_DIR", own.toLocal8Bit());
        QCOMPARE(SingleInstance::defaultFolder(), own);

        QVERIFY(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                               QFile::ReadOther | QFile::WriteOther |
                                               QFile::ExeOther));
        // Qt then offers its own default, taken where it is private too; else the cache's.
        const QString fallback = SingleInstance::defaultFolder();
        QVERIFY(fallback != own);
        QVERIFY(!fallback.isEmpty());
        // lstat looks at the entry itself and does not follow links, so a link to a private folder
        // would not pass as one.
        struct stat status {};
        QCOMPARE(::lstat(QFile::encodeName(fallback).constData(), &status), 0);
        QCOMPARE(status.st_mode & 0777, 0700u);
        QCOMPARE(status.st_uid, ::geteuid());
    }

    // Another user listens where the socket would be: it is told nothing, not even a path.
    void anotherUsersListenerHearsNothing()
    {
        if (::geteuid() != 0) {
            QSKIP("needs root to act as another user");
        }
        const uid_t other = makeUser(QStringLiteral("l"));
        QVERIFY(other != 0);
        // A shared folder, as the temporary folder is.
        QVERIFY(::chmod(QFile::encodeName(folder()).constData(), 01777) == 0);
        // The child writes a byte into this pipe once it listens. Without that signal the start
        // below could come first, find no socket and become the running copy itself.
        int ready[2];
        QCOMPARE(::pipe(ready), 0);
        const QString path = socketPath();
        int heard = -1;
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(ready[0]);
            if (::setgid(other) != 0 || ::setuid(other) != 0) {
                ::_exit(120);
            }
            const int listener = boundSocket(path, true);
            ::chmod(QFile::encodeName(path).constData(), 0777);
            [[maybe_unused]] const ssize_t told = ::write(ready[1], "1", 1);
            const int connection = ::accept(listener, nullptr, nullptr);
            char buffer[4096];
            ssize_t total = 0;
            // Counts what arrives until the connection ends. The exit code is 0 only if not a
            // single byte came.
            for (ssize_t n; (n = ::read(connection, buffer, sizeof buffer)) > 0;) {
                total += n;
            }
            ::_exit(total == 0 ? 0 : 1);
        }
        ::close(ready[1]);
        char byte = 0;
        // Blocks until the child is ready. If the child ends early, read answers 0 instead of
        // hanging, because the parent has already closed its own copy of the write end.
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        ::close(ready[0]);
        SingleInstance mine(folder());
        QCOMPARE(QCoro::waitFor(mine.start({QStringLiteral("/home/u/secret.pdf")}, 3s)),
                 Start::otherUser);
        int status = 0;
        // The child reads until the connection closes, so start() must have closed it by now:
        // "mine" is still alive and this call handles no events.
        QCOMPARE(::waitpid(child, &status, 0), child);
        heard = WEXITSTATUS(status);
        QCOMPARE(heard, 0);
    }

    // And the running copy takes nothing from another user's program.
    void anotherUsersHandOverIsRefused()
    {
        if (::geteuid() != 0) {
            QSKIP("needs root to act as another user");
        }
        const uid_t other = makeUser(QStringLiteral("c"));
        QVERIFY(other != 0);
        SingleInstance running(folder());
        QCOMPARE(QCoro::waitFor(running.start({})), Start::running);
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        // Opened up, so that only the check of the peer's user stands in the way.
        QVERIFY(::chmod(QFile::encodeName(folder()).constData(), 0777) == 0);
        QVERIFY(::chmod(QFile::encodeName(socketPath()).constData(), 0777) == 0);
        const QString path = socketPath();
        const QByteArray message = handOverMessage({QStringLiteral("/home/x/evil.sh")});
        // The codes tell the outcomes apart: 2 means no connection was made, 1 that an answer came
        // back, 0 that the connection ended without one. Only 0 passes, so being kept out by file
        // permissions does not count as a refusal.
        const int answered = asUser(other, [&] {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            const QByteArray name = QFile::encodeName(path);
            std::memcpy(address.sun_path, name.constData(), name.size());
            if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
                return 2;
            }
            [[maybe_unused]] const ssize_t sent = ::write(fd, message.constData(), message.size());
            char answer = 0;
            // Waits for an answer or the end of the connection; both come from the running copy in
            // the parent, which asUser keeps serving.
            return ::read(fd, &answer, 1) == 1 ? 1 : 0;
        });
        QCOMPARE(answered, 0);
        QCOMPARE(received.size(), 0);
    }

    // With XDG_RUNTIME_DIR unset Qt would use /tmp/runtime-<user>; made first by another user
    // it is refused, and the socket goes to a folder of the user's own, not the shared one.
    void runtimeFolderMadeFirstByAnotherUser()
    {
        if (::geteuid() != 0) {
            QSKIP("needs root to act as two users");
        }
        const uid_t victim = makeUser(QStringLiteral("v"));
        const uid_t squatter = makeUser(QStringLiteral("s"));
        QVERIFY(victim != 0 && squatter != 0);
        // The victim was made before the squatter, so its name is the last but one in the list.
        const QString victimName = _users.at(_users.size() - 2);
        const QString taken = QDir::tempPath() + QStringLiteral("/runtime-") + victimName;
        QVERIFY(QDir().mkdir(taken));
        const auto removeTaken = qScopeGuard([&] { QDir(taken).removeRecursively(); });
        QCOMPARE(::chown(QFile::encodeName(taken).constData(), squatter, squatter), 0);
        // The mode is what a private folder should have, so only its owner can give it away.
        QCOMPARE(::chmod(QFile::encodeName(taken).constData(), 0700), 0);
        QTemporaryDir home;
        // The test runs as root and so owns the new folder; the victim needs it as its own to
        // create .cache inside.
        QCOMPARE(::chown(QFile::encodeName(home.path()).constData(), victim, victim), 0);
        const QString expected = home.filePath(QStringLiteral(".cache/skimlane-runtime"));
        // The environment is changed in the child alone, and so is the user. As only an exit code
        // comes back, the comparison is made there too.
        const int same = asUser(victim, [&] {
            ::unsetenv("XDG_RUNTIME_DIR");
            ::unsetenv("XDG_CACHE_HOME");
            ::setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
            return SingleInstance::defaultFolder() == expected ? 0 : 1;
        });
        QCOMPARE(same, 0);
        struct stat status {};
        // Looks at the folder from outside the child: it must really have been made, belong to the
        // victim and be closed to others.
        QCOMPARE(::lstat(QFile::encodeName(expected).constData(), &status), 0);
        QCOMPARE(status.st_uid, victim);
        QCOMPARE(status.st_mode & 0777, 0700u);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
