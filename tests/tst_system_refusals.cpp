// A received file where the system refuses a call: each case runs in a child process whose
// kernel filter answers that call with an error, as a file system without the feature would.
#include "received_file.h"
#include "test_support.h"
#include "transfer_errors.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <functional>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#if defined(__x86_64__)
constexpr unsigned thisArchitecture = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr unsigned thisArchitecture = AUDIT_ARCH_AARCH64;
#else
constexpr unsigned thisArchitecture = 0;
#endif

// From now on, in this process, system call `call` fails with `error`.
bool refuse(long call, int error)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, thisArchitecture, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | (static_cast<unsigned>(error) & 0xffff)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Runs work in a child process with `call` refused; answers what work answered there.
QString inChildRefusing(long call, int error, const std::function<QString()> &work)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        return QStringLiteral("<no pipe>");
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        const QByteArray answer =
            (refuse(call, error) ? work() : QStringLiteral("<no filter>")).toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(channel[1], answer.data(), answer.size());
        ::_exit(0);
    }
    ::close(channel[1]);
    QByteArray answer;
    char buffer[4096];
    for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
        answer.append(buffer, n);
    }
    ::close(channel[0]);
    ::waitpid(child, nullptr, 0);
    return QString::fromUtf8(answer);
}

// Receives "data" as name into directory: the stored path, or the error text.
QString receive(const QString &directory, const QString &name)
{
    try {
        ReceivedFile file;
        file.open(directory, name);
        file.write("data");
        return file.commit();
    } catch (const TransferError &error) {
        return QStringLiteral("error: ") + error.text();
    }
}

} // namespace

class TestSystemRefusals : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _dir;

private Q_SLOTS:
    void initTestCase()
    {
        if (thisArchitecture == 0) {
            QSKIP("no system call filter for this processor here");
        }
    }
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
    }

    // Network mounts and some FUSE file systems know no rename that refuses to replace.
    void renameWithoutReplaceRefused_data()
    {
        QTest::addColumn<int>("error");
        QTest::newRow("EINVAL") << EINVAL;
        QTest::newRow("ENOSYS") << ENOSYS;
        QTest::newRow("EOPNOTSUPP") << EOPNOTSUPP;
    }
    void renameWithoutReplaceRefused()
    {
        QFETCH(int, error);
        const QDir dir(_dir->path());
        QCOMPARE(inChildRefusing(SYS_renameat2, error,
                                 [&] { return receive(dir.path(), QStringLiteral("a.txt")); }),
                 dir.filePath(QStringLiteral("a.txt")));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("a.txt"))), QByteArray("data"));

        // A name taken meanwhile is still never replaced.
        QFile taken(dir.filePath(QStringLiteral("b.txt")));
        QVERIFY(taken.open(QIODevice::WriteOnly) && taken.write("mine") == 4);
        taken.close();
        QCOMPARE(inChildRefusing(SYS_renameat2, error,
                                 [&] {
                                     ReceivedFile file;
                                     file.open(dir.path(), QStringLiteral("c.txt"));
                                     file.write("data");
                                     // Another program takes the name after the part is open.
                                     QFile::copy(dir.filePath(QStringLiteral("b.txt")),
                                                 dir.filePath(QStringLiteral("c.txt")));
                                     return file.commit();
                                 }),
                 dir.filePath(QStringLiteral("c (1).txt")));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("c.txt"))), QByteArray("mine"));
        QCOMPARE(readFile(dir.filePath(QStringLiteral("c (1).txt"))), QByteArray("data"));
        QCOMPARE(dir.entryList({QStringLiteral(".*")}, QDir::Files | QDir::Hidden), QStringList());
    }

    void failedSyncGivesTheSystemsReason()
    {
        const QString answer = inChildRefusing(
            SYS_fsync, EIO, [&] { return receive(_dir->path(), QStringLiteral("a.txt")); });
        QCOMPARE(answer, QStringLiteral("error: ") + QString::fromLocal8Bit(std::strerror(EIO)));
        // Neither the final name nor a temporary file is left.
        QCOMPARE(QDir(_dir->path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestSystemRefusals)
#include "tst_system_refusals.moc"
