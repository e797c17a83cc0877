/*
 * Checks which mounted volumes count as the user's, that the home folder leads the list of places,
 * and how typed text becomes a location. The volume rows are plain strings and need no such
 * mounts. The typed rows run against a small folder tree made afresh for each row.
 */
#include "file_places.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

// The places of the application's file dialog and the locations typed into it.
class TestFilePlaces : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void userVolumes_data()
    {
        QTest::addColumn<QString>("root");
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<bool>("shown");
        QTest::newRow("USB stick") << "/media/ana/STICK" << QByteArray("vfat") << true;
        QTest::newRow("udisks") << "/run/media/ana/Backup" << QByteArray("ext4") << true;
        QTest::newRow("mounted by hand") << "/mnt/photos" << QByteArray("ext4") << true;
        // The path is in none of the usual mount folders, so the network file system type is what
        // gets it shown.
        QTest::newRow("network share") << "/srv/share" << QByteArray("cifs") << true;
        QTest::newRow("root") << "/" << QByteArray("ext4") << false;
        QTest::newRow("boot") << "/boot/efi" << QByteArray("vfat") << false;
        QTest::newRow("runtime") << "/run/user/1000" << QByteArray("tmpfs") << false;
        QTest::newRow("snap") << "/snap/core/1" << QByteArray("squashfs") << false;
        // The type alone would show it, as for the share above, but the root folder stays hidden
        // whatever its type.
        QTest::newRow("network root") << "/" << QByteArray("nfs") << false;
    }
    void userVolumes()
    {
        QFETCH(QString, root);
        QFETCH(QByteArray, type);
        QTEST(FilePlaces::isUserVolume(root, type), "shown");
    }

    void homeComesFirst()
    {
        const QVariantList places = FilePlaces().places();
        QVERIFY(!places.isEmpty());
        QCOMPARE(places.first().toMap().value(QStringLiteral("kind")).toString(),
                 QStringLiteral("home"));
        QCOMPARE(places.first().toMap().value(QStringLiteral("path")).toString(),
                 QDir::homePath());
    }

    void typedLocations_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("path");
        QTest::newRow("a folder, relative") << "inner" << "folder" << "base/inner";
        QTest::newRow("a file, relative") << "inner/file.txt" << "file" << "base/inner/file.txt";
        // The scratch folder's path is not known when rows are made, so @ stands for it until the
        // test replaces it. The trailing slash must be gone from the result.
        QTest::newRow("absolute") << "@/base/inner/" << "folder" << "base/inner";
        QTest::newRow("up and back") << "../base/./inner" << "folder" << "base/inner";
        QTest::newRow("home") << "~" << "folder" << "~";
        // A location is still returned when nothing is there: kind is none, yet the url names the
        // path that was meant.
        QTest::newRow("nothing there") << "missing" << "none" << "base/missing";
        QTest::newRow("empty") << "" << "none" << "base";
    }
    void typedLocations()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kind);
        QFETCH(QString, path);
        QTemporaryDir scratch;
        QVERIFY(QDir(scratch.path()).mkpath(QStringLiteral("base/inner")));
        QFile file(scratch.filePath(QStringLiteral("base/inner/file.txt")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        typed.replace(QLatin1Char('@'), scratch.path());
        const QVariantMap found = FilePlaces::resolve(
            typed, QUrl::fromLocalFile(scratch.filePath(QStringLiteral("base"))));
        QCOMPARE(found.value(QStringLiteral("kind")).toString(), kind);
        // Home lies outside the scratch folder, so ~ is expected as the real home path. Other rows
        // are relative to scratch: base/inner becomes scratch/base/inner.
        const QString expected =
            path == QLatin1String("~") ? QDir::homePath() : scratch.filePath(path);
        QCOMPARE(found.value(QStringLiteral("url")).toUrl().toLocalFile(), expected);
    }
};

QTEST_GUILESS_MAIN(TestFilePlaces)
#include "tst_file_places.moc"
