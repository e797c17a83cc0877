/*
 * Checks that a file's recorded identity decides whether it may be deleted. Each test builds real
 * files in a temporary folder, takes an identity with FileIdentity::of and, in the removal tests,
 * hands it to removeIfUnchanged after something has or has not happened to the path. The outcome
 * is then compared with what is left on disk, so a wrong report and a wrong deletion both show.
 */
#include "file_identity.h"
#include "read_only_mount.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <sys/stat.h>

namespace {

void writeBytes(const QString &path, const QByteArray &bytes)
{
    // The file is closed when this object goes out of scope, so the bytes are written out before
    // the caller looks at size or time.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

void setModified(const QString &path, const QDateTime &time)
{
    // ReadWrite keeps the content, where WriteOnly alone would empty the file. The time is set
    // through the open handle.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadWrite));
    QVERIFY(file.setFileTime(time, QFileDevice::FileModificationTime));
}

} // namespace

class TestFileIdentity : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void onlyRegularFilesHaveOne()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("a.txt"));
        writeBytes(file, "12345");
        const std::optional<FileIdentity> identity = FileIdentity::of(file);
        QVERIFY(identity);
        QCOMPARE(identity->size, 5);
        // The identity counts nanoseconds and QFileInfo milliseconds, so the last six digits are
        // cut off: 1,500,000,000 ns becomes 1500 ms.
        QCOMPARE(identity->modifiedNs / 1'000'000,
                 QFileInfo(file).lastModified().toMSecsSinceEpoch());

        // The link points to the regular file above, so a check that followed links would wrongly
        // give it an identity.
        QVERIFY(QFile::link(file, dir.filePath(QStringLiteral("link"))));
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("pipe"))).constData(),
                         0600) == 0);
        QVERIFY(!FileIdentity::of(dir.filePath(QStringLiteral("link"))));
        QVERIFY(!FileIdentity::of(dir.filePath(QStringLiteral("pipe"))));
        QVERIFY(!FileIdentity::of(dir.path()));
        QVERIFY(!FileIdentity::of(dir.filePath(QStringLiteral("missing"))));
        QVERIFY(!FileIdentity::of(QString()));
    }

    // What was recorded is removed only while it is still that file.
    void removesOnlyTheSameFile_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<RemovalOutcome>("outcome");
        QTest::newRow("left alone") << "none" << RemovalOutcome::removed;
        QTest::newRow("grown") << "append" << RemovalOutcome::changed;
        QTest::newRow("rewritten, same size") << "rewrite" << RemovalOutcome::changed;
        QTest::newRow("replaced by a copy with the same size and time")
            << "replace" << RemovalOutcome::changed;
        QTest::newRow("a link to it in its place") << "link" << RemovalOutcome::changed;
        QTest::newRow("a folder in its place") << "folder" << RemovalOutcome::changed;
        QTest::newRow("gone") << "remove" << RemovalOutcome::gone;
    }
    void removesOnlyTheSameFile()
    {
        QFETCH(QString, change);
        QFETCH(RemovalOutcome, outcome);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("report.pdf"));
        // An hour in the past, so that a later write is sure to move the time, however coarse the
        // file system's clock is.
        const QDateTime then = QDateTime::currentDateTime().addSecs(-3600);
        writeBytes(path, "original");
        setModified(path, then);
        const FileIdentity recorded = *FileIdentity::of(path);

        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
        if (change == QLatin1String("append")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write("!");
        } else if (change == QLatin1String("rewrite")) {
            // Both texts are 8 bytes long, so the modification time gives this change away and the
            // size does not.
            writeBytes(path, "ORIGINAL");
        } else if (change == QLatin1String("replace")) {
            writeBytes(elsewhere, "original");
            setModified(elsewhere, then);
            // Both files exist until the rename, so they are distinct files even though size and
            // time agree. The two comparisons below prove that those fields alone cannot tell them
            // apart.
            QVERIFY(std::rename(QFile::encodeName(elsewhere).constData(),
                                QFile::encodeName(path).constData()) == 0);
            QCOMPARE(FileIdentity::of(path)->size, recorded.size);
            QCOMPARE(FileIdentity::of(path)->modifiedNs, recorded.modifiedNs);
        } else if (change == QLatin1String("link")) {
            QVERIFY(QFile::rename(path, elsewhere));
            QVERIFY(QFile::link(elsewhere, path));
        } else if (change == QLatin1String("folder")) {
            QVERIFY(QFile::remove(path));
            QVERIFY(QDir().mkdir(path));
        } else if (change == QLatin1String("remove")) {
            QVERIFY(QFile::remove(path));
        }

        QCOMPARE(removeIfUnchanged(path, recorded), outcome);
        if (outcome == RemovalOutcome::changed) {
            // exists() follows links, so isSymLink() is asked as well to count a link whatever it
            // points to.
            QVERIFY(QFileInfo(path).exists() || QFileInfo(path).isSymLink());
        } else {
            QVERIFY(!QFileInfo::exists(path));
        }
        // Neither the link nor the file it leads to may be deleted.
        if (change == QLatin1String("link")) {
            QVERIFY(QFile::exists(elsewhere));
        }
    }

    void aRefusedRemovalSaysWhy()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.txt"));
        writeBytes(path, "kept");
        // Taken before the mount turns read-only, because the file has to be written and recorded
        // first.
        const FileIdentity recorded = *FileIdentity::of(path);
        // Permissions would not stop a test that runs as root: a read-only mount does.
        const ReadOnlyBind readOnly(dir.path());
        if (!readOnly.isActive()) {
            QSKIP("no mount namespace here for a read-only folder");
        }
        QString error;
        QCOMPARE(removeIfUnchanged(path, recorded, &error), RemovalOutcome::failed);
        QCOMPARE(error, QStringLiteral("Read-only file system"));
        QVERIFY(QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(TestFileIdentity)
#include "tst_file_identity.moc"
