/*
 * Checks which entries of a folder tree walkFolder offers for sending and which it reports as
 * skipped. One tree, built once before the tests, holds plain and hidden files, links of several
 * kinds, a named pipe and entries without permissions. Those permissions mean nothing to root, so
 * walkAsAUser can run the walk in a forked child and bring the names back as a Listing. The tests
 * run in the order written, and the last one adds a link beside the tree.
 */
#include "folder_walk.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Listing {
    QStringList files;
    QStringList skipped;
};

Listing listingOf(const FolderWalk &walk)
{
    Listing listing{.files = {}, .skipped = walk.skipped};
    for (const SendFile &file : walk.files) {
        listing.files.append(file.wireName);
    }
    return listing;
}

// As root every entry is readable: the walk then runs in a child that is nobody, and tells
// what it found through a pipe, a line each.
Listing walkAsAUser(const QString &folder)
{
    if (::geteuid() != 0) {
        return listingOf(walkFolder(folder));
    }
    int ends[2];
    if (::pipe(ends) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        // The group goes first: once setuid has given up root, setgid would be refused.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) {
            ::_exit(100);
        }
        const Listing listing = listingOf(walkFolder(folder));
        QByteArray out;
        for (const QString &name : listing.files) {
            // The first letter tells the two lists apart and the newline ends a name, so no name
            // in the tree may hold a newline.
            out += "F" + name.toUtf8() + '\n';
        }
        for (const QString &name : listing.skipped) {
            out += "S" + name.toUtf8() + '\n';
        }
        // The child leaves through _exit, so it runs no destructors or exit handlers that belong
        // to the parent's test run.
        const bool whole = ::write(ends[1], out.constData(), out.size()) == out.size();
        ::_exit(whole ? 0 : 101);
    }
    ::close(ends[1]);
    QByteArray in;
    char buffer[4096];
    // The parent has closed its own write end above, so read returns 0 once the child is gone;
    // otherwise this loop would wait for ever.
    for (ssize_t got = 0; (got = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
        in.append(buffer, got);
    }
    ::close(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    Listing listing;
    for (const QByteArray &line : in.split('\n')) {
        if (line.startsWith('F')) {
            listing.files.append(QString::fromUtf8(line.mid(1)));
        } else if (line.startsWith('S')) {
            listing.skipped.append(QString::fromUtf8(line.mid(1)));
        }
    }
    return listing;
}

void writeFile(const QString &path, const QByteArray &data = "x")
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(data);
}

} // namespace

class TestFolderWalk : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    QString path(const QString &name) const { return _dir.filePath(name); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(_dir.isValid());
        // QTemporaryDir is open to its owner alone, and the child running as nobody must be able
        // to enter it.
        QCOMPARE(::chmod(QFile::encodeName(_dir.path()).constData(), 0755), 0);
        writeFile(path(QStringLiteral("outside.txt")));
        writeFile(path(QStringLiteral("Pictures/b.jpg")), "bb");
        writeFile(path(QStringLiteral("Pictures/a.jpg")), "a");
        writeFile(path(QStringLiteral("Pictures/.hidden")));
        writeFile(path(QStringLiteral("Pictures/2026/beach.jpg")), "beach");
        writeFile(path(QStringLiteral("Pictures/.config/settings")));
        QVERIFY(QDir().mkpath(path(QStringLiteral("Pictures/empty"))));
        QVERIFY(QFile::link(path(QStringLiteral("Pictures/a.jpg")),
                            path(QStringLiteral("Pictures/link in"))));
        QVERIFY(QFile::link(path(QStringLiteral("outside.txt")),
                            path(QStringLiteral("Pictures/link out"))));
        QVERIFY(QFile::link(path(QStringLiteral("Pictures/2026")),
                            path(QStringLiteral("Pictures/link to folder"))));
        QVERIFY(QFile::link(path(QStringLiteral("Pictures")),
                            path(QStringLiteral("Pictures/2026/loop"))));
        QVERIFY(QFile::link(path(QStringLiteral("gone")), path(QStringLiteral("Pictures/dangling"))));
        QCOMPARE(
            ::mkfifo(QFile::encodeName(path(QStringLiteral("Pictures/pipe"))).constData(), 0644),
            0);
        writeFile(path(QStringLiteral("Pictures/secret")));
        QVERIFY(QFile(path(QStringLiteral("Pictures/secret"))).setPermissions({}));
        // Written first and closed after: with mode 0 an ordinary user could no longer create the
        // file inside.
        writeFile(path(QStringLiteral("Pictures/locked/inside")));
        QCOMPARE(::chmod(QFile::encodeName(path(QStringLiteral("Pictures/locked"))).constData(), 0),
                 0);
    }

    // Without this an ordinary user could not look into the folder, and QTemporaryDir could not
    // delete it.
    void cleanupTestCase()
    {
        ::chmod(QFile::encodeName(path(QStringLiteral("Pictures/locked"))).constData(), 0755);
    }

    void everySendableFileWithItsPath()
    {
        const Listing listing = walkAsAUser(path(QStringLiteral("Pictures")));
        // Both lists are compared in order, so the walk has to give a fixed one: '.' before
        // digits, digits before letters. The empty folder is in neither list.
        QCOMPARE(listing.files, (QStringList{"Pictures/.config/settings", "Pictures/.hidden",
                                             "Pictures/2026/beach.jpg", "Pictures/a.jpg",
                                             "Pictures/b.jpg", "Pictures/link in"}));
        // The closed folder is one entry, and the file inside it goes unnamed. A link to a folder
        // is skipped even when it stays in the tree, which also keeps the loop from being
        // followed.
        QCOMPARE(listing.skipped,
                 (QStringList{"Pictures/2026/loop", "Pictures/dangling", "Pictures/link out",
                              "Pictures/link to folder", "Pictures/locked", "Pictures/pipe",
                              "Pictures/secret"}));
    }

    void filesCarryTheirPathAndSize()
    {
        // Runs in this process even as root, who could also read the closed entries; that does no
        // harm, as the test looks up just two names.
        const FolderWalk walk = walkFolder(path(QStringLiteral("Pictures")) + QLatin1Char('/'));
        const auto named = [&](const QString &name) {
            for (const SendFile &file : walk.files) {
                if (file.wireName == name) {
                    return file;
                }
            }
            return SendFile{};
        };
        const SendFile beach = named(QStringLiteral("Pictures/2026/beach.jpg"));
        QCOMPARE(beach.name, beach.wireName);
        QCOMPARE(beach.path, path(QStringLiteral("Pictures/2026/beach.jpg")));
        QCOMPARE(beach.size, 5);
        // Every file names the folder chosen, however it was written, so that they show as one.
        QCOMPARE(beach.folder, path(QStringLiteral("Pictures")));
        // A link into the folder is sent as a copy of its file, under the link's own name.
        const SendFile link = named(QStringLiteral("Pictures/link in"));
        QCOMPARE(link.path, path(QStringLiteral("Pictures/link in")));
        // The size of a.jpg, one byte, not that of the link itself.
        QCOMPARE(link.size, 1);
        QCOMPARE(link.folder, beach.folder);
    }

    void aFolderReachedThroughALinkIsWalkedUnderItsOwnName()
    {
        // The links inside still point to paths under Pictures, so a walk entered through Photos
        // cannot tell inside from outside by comparing them with the path it was given.
        QVERIFY(QFile::link(path(QStringLiteral("Pictures")), path(QStringLiteral("Photos"))));
        const Listing listing = walkAsAUser(path(QStringLiteral("Photos")));
        QVERIFY(listing.files.contains(QStringLiteral("Photos/2026/beach.jpg")));
        QVERIFY(listing.files.contains(QStringLiteral("Photos/link in")));
        QVERIFY(listing.skipped.contains(QStringLiteral("Photos/link out")));
    }
};

QTEST_GUILESS_MAIN(TestFolderWalk)
#include "tst_folder_walk.moc"
