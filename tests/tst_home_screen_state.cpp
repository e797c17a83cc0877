/*
 * Tests HomeScreenState against a live engine: real files in temporary folders, a record file on
 * disk and transfers over loopback sockets. Before each test, init() builds a fresh data folder
 * and AppFixture. The test then lays out its files and starts Home, whose start() takes the
 * folder's files into the record and loads the list in the background. From there a test acts on
 * Home or sends from a second engine or a raw socket, and checks Home's signals, its rows, the
 * disk, the settings file and the record the History sheet shares. What happens in the event loop
 * is awaited with QTRY macros, so a plain QCOMPARE after an action also states that its effect is
 * immediate.
 */
#include "app_fixture.h"
#include "default_received_folder.h"
#include "file_names.h"
#include "history_state.h"
#include "home_screen_state.h"
#include "preferences.h"
#include "read_only_mount.h"
#include "wire_protocol.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QLocalServer>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QUrl>

#include <algorithm>
#include <memory>

#include <sys/stat.h>

namespace {

// Writes a file of size bytes and dates it minutesAgo minutes back.
void writeFile(const QString &path, qint64 size, int minutesAgo)
{
    // A failed QVERIFY leaves only this helper, not the calling test: the failure is recorded, but
    // the test runs on to its next check.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A size of 0 is valid and gives an empty file, which is listed like any other.
    file.write(QByteArray(size, 'x'));
    file.flush(); // a later write would date the file anew
    // The date decides the place in the list, so a smaller minutesAgo means nearer the top: 30
    // gives now minus 1800 seconds, 10 gives now minus 600. The file must still be open here, as
    // setFileTime() works on an open file.
    file.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo),
                     QFileDevice::FileModificationTime);
}

// Keeps the order of Home's rows, so comparing the result with a list of names checks the sorting
// as well as the content.
QStringList listedNames(const HomeScreenState &home)
{
    QStringList names;
    for (const ReceivedFileEntry &file : home.receivedFileEntries()) {
        names.append(fileNameOfPath(file.path));
    }
    return names;
}

} // namespace

// Holds one application and one Home screen per test. The private helpers name paths, read the
// record back and start Home; the slots are the tests, and a slot ending in _data feeds its rows
// to the test of the same name.
class TestHomeScreenState : public QObject {
    Q_OBJECT

private:
    // Holds the record file, so it has to be made before _app and outlive it.
    std::unique_ptr<QTemporaryDir> _data;
    std::unique_ptr<AppFixture> _app;
    // Built on the context of _app, so it must go before _app does. It stays null until a test
    // starts Home, which lets tests put files and settings in place first.
    std::unique_ptr<HomeScreenState> _home;

    QString folder() const { return _app->receivedFolder(); }
    QString inFolder(const QString &name) const { return folder() + QLatin1Char('/') + name; }
    QString storeFile() const { return _data->filePath(QStringLiteral("transfers.sqlite")); }
    // Home keeps no list of hidden files of its own: the record marks them.
    bool hiddenListWritten() const
    {
        // Looks only for the key, so an empty stored list would count as written too.
        return QSettings(_app->settingsFile, QSettings::IniFormat)
            .contains(Preferences::hiddenReceivedFilePaths);
    }
    // The files the History sheet lists, newest first.
    QStringList historyNames() const
    {
        // A new HistoryState per call shows the record as it stands now, without rows left from an
        // earlier load. The groups are flattened, so files of one batch and single files come out
        // in one list.
        HistoryState history(*_app->context);
        history.load();
        QStringList names;
        for (const HistoryGroup &group : history.batches()->groups()) {
            for (const HistoryEntry &entry : group.entries) {
                names.append(entry.fileName);
            }
        }
        return names;
    }
    // What the page does when the Receive screen it pushed closes.
    void receiveScreenCloses()
    {
        // The flag goes down first, so uncovered() runs when the context no longer reports an open
        // Receive screen.
        _app->context->setReceiveScreenOpen(false);
        _home->uncovered();
    }

    // For tests that need the finished list. Files and preferences that start() should find must
    // be in place before this call; a test that watches the start itself builds Home by hand
    // instead.
    void startHome()
    {
        _home = std::make_unique<HomeScreenState>(*_app->context);
        _home->start();
        // start() can return while the folder is still being read, so the list is complete only
        // once this flag drops.
        QTRY_VERIFY(!_home->isLoadingFiles());
    }
    // Three files, newest first: c, b, a.
    void startWithThreeFiles()
    {
        // Nobody records these files by hand: they get into the record because they lie in the
        // received folder when Home starts. The ages of 30, 20 and 10 minutes put c.pdf first and
        // a.txt last.
        writeFile(inFolder(QStringLiteral("a.txt")), 10, 30);
        writeFile(inFolder(QStringLiteral("b.jpg")), 20, 20);
        writeFile(inFolder(QStringLiteral("c.pdf")), 30, 10);
        startHome();
        QCOMPARE(listedNames(*_home), QStringList({"c.pdf", "b.jpg", "a.txt"}));
    }

private Q_SLOTS:
    void init()
    {
        // The data folder comes first because storeFile() asks it for the path that the fixture is
        // given.
        _data = std::make_unique<QTemporaryDir>();
        _app = std::make_unique<AppFixture>(storeFile());
    }
    void cleanup()
    {
        // The reverse of the order of creation: Home uses the context, and the fixture uses the
        // record file in the data folder. Runs after failed and skipped tests as well.
        _home.reset();
        _app.reset();
        _data.reset();
    }

    void requestShowsOneDialogAndTheAnswerReachesTheSender_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accept") << true;
        QTest::newRow("reject") << false;
    }
    // Runs a whole request through both engines: the sender offers a file, Home asks, the answer
    // goes back, and the outcome is read from the sender's own event log and from the disk.
    void requestShowsOneDialogAndTheAnswerReachesTheSender()
    {
        QFETCH(bool, accept);
        startHome();
        // The spies are set before anything is sent, since a spy misses signals emitted before it
        // exists.
        QSignalSpy dialogs(_home.get(), &HomeScreenState::connectionRequested);
        QSignalSpy receiveScreens(_home.get(), &HomeScreenState::receiveScreenRequested);
        const auto sender = _app->makeSender();
        EventLog sent(*sender);
        const QString source = _app->homePath(QStringLiteral("photo.png"));
        const QByteArray hash = writeRandomFile(source, 300'000);

        // The third argument is the number of files in the batch, which comes back as the third
        // argument of the dialog signal below.
        QVERIFY(sender->sendFile(source, QStringLiteral("127.0.0.1"), 1, {}, 1));
        QTRY_COMPARE(dialogs.size(), 1);
        QCOMPARE(dialogs[0][0].toString(), sender->getDeviceName());
        QCOMPARE(dialogs[0][1].toString(), QStringLiteral("127.0.0.1"));
        QCOMPARE(dialogs[0][2].toInt(), 1);
        _home->answerRequest(accept);

        if (accept) {
            // The sender hears of completion only after the answer above. By then the file must be
            // under its final name with its content whole, as the hash is compared without
            // waiting.
            QTRY_VERIFY(sent.has(TransferStatus::completed));
            QCOMPARE(fileHash(inFolder(QStringLiteral("photo.png"))), hash);
            QCOMPARE(receiveScreens.size(), 1);
            // The new file tops the list once the Receive screen closes, without a refresh.
            receiveScreenCloses();
            // value(0) gives an empty string for an empty list, so polling can start before the
            // row is there; first() would stop the program.
            QTRY_COMPARE(listedNames(*_home).value(0), QStringLiteral("photo.png"));
        } else {
            QTRY_VERIFY(sent.has(TransferStatus::error));
            QVERIFY(!QFile::exists(inFolder(QStringLiteral("photo.png"))));
            QCOMPARE(receiveScreens.size(), 0);
        }
        // Checked at the end for both answers: neither a stored nor a rejected file may bring up a
        // second dialog.
        QCOMPARE(dialogs.size(), 1);
    }

    // The sender hangs up while the dialog asks: the dialog is told to go, a note says so, and
    // an answer after that opens no idle Receive screen.
    void requestThatEndsTakesItsDialogAlong()
    {
        startHome();
        QSignalSpy dialogs(_home.get(), &HomeScreenState::connectionRequested);
        QSignalSpy ended(_home.get(), &HomeScreenState::connectionRequestEnded);
        QSignalSpy receiveScreens(_home.get(), &HomeScreenState::receiveScreenRequested);
        QSignalSpy snacks(_home.get(), &HomeScreenState::snackBarRequested);
        RawPeer peer;
        QVERIFY(peer.connectTo(_app->config.transferPort));
        // The opening message alone, with no file described yet, is enough to make Home ask. A raw
        // socket lets the test stop at exactly this point.
        peer.send(WireProtocol::buildFirstFlight(QStringLiteral("ann")));
        QTRY_COMPARE(dialogs.size(), 1);
        QCOMPARE(ended.size(), 0);

        // abort() drops the connection at once, without a closing exchange, like a sender that
        // vanishes.
        peer.socket.abort();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0][0].toString(), QStringLiteral("The connection request expired."));
        QCOMPARE(snacks[0][1].toBool(), false);
        // The user may press Accept just as the request ends. This late answer must find nothing
        // to act on.
        _home->answerRequest(true);
        // That something does not happen cannot be polled for, so the event loop gets a fixed time
        // in which a wrong signal could still come.
        QTest::qWait(100);
        QCOMPARE(receiveScreens.size(), 0);
        QVERIFY(!_app->context->receiveScreenOpen());

        // The next request is asked and answered as usual.
        RawPeer next;
        QVERIFY(next.connectTo(_app->config.transferPort));
        next.send(WireProtocol::buildFirstFlight(QStringLiteral("bob")));
        QTRY_COMPARE(dialogs.size(), 2);
        _home->answerRequest(false);
        // One byte with the value 2 is the answer a rejected sender reads. In the same way, other
        // tests here read 1 after an acceptance and 3 when another request is already waiting.
        QCOMPARE(next.readBytes(1), QByteArray(1, 2));
        // Answered: that dialog goes too.
        QCOMPARE(ended.size(), 2);
    }

    // Sends three files under one batch id and a count of 3, and answers once. Files 2 and 3 must
    // complete with no further question, so a second dialog would leave the loop waiting until it
    // times out.
    void aBatchIsDecidedOnce()
    {
        startHome();
        QSignalSpy dialogs(_home.get(), &HomeScreenState::connectionRequested);
        const auto sender = _app->makeSender();
        EventLog sent(*sender);
        for (int index = 1; index <= 3; ++index) {
            const QString source = _app->homePath(QStringLiteral("page%1.txt").arg(index));
            writeRandomFile(source, 1000 * index, index);
            QVERIFY(sender->sendFile(source, QStringLiteral("127.0.0.1"), 3, QStringLiteral("31-7"),
                                     index));
            // The answer has to be given inside the loop: the first file completes only after it,
            // and the wait below would otherwise fail.
            if (index == 1) {
                QTRY_COMPARE(dialogs.size(), 1);
                QCOMPARE(dialogs[0][2].toInt(), 3);
                _home->answerRequest(true);
            }
            // Waits for as many completions as files sent so far, so one transfer is over before
            // the next begins.
            QTRY_COMPARE(sent.ofStatus(TransferStatus::completed).size(), index);
        }
        QCOMPARE(dialogs.size(), 1);
        for (int index = 1; index <= 3; ++index) {
            QVERIFY(QFile::exists(inFolder(QStringLiteral("page%1.txt").arg(index))));
        }
    }

    // With the Receive screen flagged as open, a request reaches the engine but Home must stay
    // silent, or the user would be asked in two places.
    void openReceiveScreenAnswersInsteadOfHome()
    {
        startHome();
        // Only the flag is set and no screen exists, so nothing answers the request until the test
        // does so itself.
        _app->context->setReceiveScreenOpen(true);
        QSignalSpy dialogs(_home.get(), &HomeScreenState::connectionRequested);
        const auto sender = _app->makeSender();
        EventLog received(*_app->engine);
        const QString source = _app->homePath(QStringLiteral("note.txt"));
        writeRandomFile(source, 100);

        QVERIFY(sender->sendFile(source, QStringLiteral("127.0.0.1"), 1, {}, 1));
        // Proves that the request has arrived; without this, the missing dialog would prove
        // nothing.
        QTRY_VERIFY(received.has(TransferStatus::connecting));
        QTest::qWait(100);
        QCOMPARE(dialogs.size(), 0);
        // Home asked nothing, so the waiting request is turned down directly at the engine.
        _app->engine->respondToHandshake(false);
    }

    // Follows the switch from Home to the settings file, to a transfer accepted with no question,
    // and to a second Home built on the same context.
    void alwaysAcceptOpensOneReceiveScreenWithoutDialog()
    {
        startHome();
        QVERIFY(!_home->alwaysAccept());
        _home->setAlwaysAccept(true);
        QCOMPARE(QSettings(_app->settingsFile, QSettings::IniFormat)
                     .value(Preferences::alwaysAcceptTransfers)
                     .toBool(),
                 true);
        QSignalSpy dialogs(_home.get(), &HomeScreenState::connectionRequested);
        QSignalSpy receiveScreens(_home.get(), &HomeScreenState::receiveScreenRequested);
        const auto sender = _app->makeSender();
        EventLog received(*_app->engine);
        EventLog sent(*sender);
        // Large enough for several progress events.
        const QString source = _app->homePath(QStringLiteral("big.bin"));
        // 64 * 1024 * 1024 is 67,108,864 bytes. The point is many progress events in one transfer,
        // as a Receive screen requested per event would then show up as a count above 1.
        writeRandomFile(source, 64 * 1024 * 1024);

        QVERIFY(sender->sendFile(source, QStringLiteral("127.0.0.1"), 1, {}, 1));
        // Given 30 seconds rather than the 5 a QTRY macro waits by default, because of the size of
        // the file.
        QTRY_VERIFY_WITH_TIMEOUT(sent.has(TransferStatus::completed), 30'000);
        // The two engines report completion separately, so the receiver is awaited as well before
        // its log is counted.
        QTRY_VERIFY(received.has(TransferStatus::completed));
        // Makes sure there was more than one progress event; otherwise the single Receive screen
        // below would prove little.
        QVERIFY(received.ofStatus(TransferStatus::transferring).size() > 1);
        QCOMPARE(dialogs.size(), 0);
        QCOMPARE(receiveScreens.size(), 1);
        QVERIFY(_app->context->receiveScreenOpen());

        // A new Home screen, as after a restart, shows the switch on.
        HomeScreenState restarted(*_app->context);
        restarted.start();
        QVERIFY(restarted.alwaysAccept());
    }

    // While a Receive screen covers Home, files arriving leave Home's rows alone (every row of a
    // folder arriving would otherwise be made and dropped again); its close lists them, newest
    // first, and drops a listed file gone meanwhile, without reading the list again.
    void aCoveredListTakesTheArrivedFilesWhenTheReceiveScreenCloses()
    {
        startWithThreeFiles();
        _home->setAlwaysAccept(true);
        const auto sender = _app->makeSender();
        EventLog sent(*sender);
        // Both spies start after the first load, so what they count comes from the arrivals and
        // the close alone.
        QSignalSpy inserted(_home->receivedFiles(), &QAbstractItemModel::rowsInserted);
        QSignalSpy loading(_home.get(), &HomeScreenState::isLoadingFilesChanged);
        const QStringList names{QStringLiteral("x.txt"), QStringLiteral("y.txt"),
                                QStringLiteral("z.txt")};
        for (int i = 0; i < names.size(); ++i) {
            const QString source = _app->homePath(names.at(i));
            writeRandomFile(source, 100);
            QVERIFY(sender->sendFile(source, QStringLiteral("127.0.0.1"), 3,
                                     QStringLiteral("8-1"), i + 1));
            // One file after another, so the order of arrival is x, y, z and the newest-first list
            // must begin with z.
            QTRY_COMPARE(sent.ofStatus(TransferStatus::completed).size(), i + 1);
        }
        QVERIFY(_app->context->receiveScreenOpen());
        // Removed while Home is covered: the close has to notice files that went as well as files
        // that came.
        QVERIFY(QFile::remove(inFolder(QStringLiteral("a.txt"))));
        QTest::qWait(300);
        QCOMPARE(inserted.size(), 0);

        receiveScreenCloses();
        // Compared without waiting, so uncovered() must have updated the rows by the time it
        // returns. Three listed files, less a.txt, plus three new ones make five.
        QCOMPARE(listedNames(*_home),
                 QStringList({"z.txt", "y.txt", "x.txt", "c.pdf", "b.jpg"}));
        QCOMPARE(loading.size(), 0);
    }

    // Checks the limit of 50 rows and what Clear History does beyond it: the rows that were listed
    // are hidden, and the next load fills up with older files that the limit had kept out.
    void listsTheFiftyNewestVisibleFiles()
    {
        for (int i = 0; i < 60; ++i) {
            // Names are padded to two digits, so 7 gives f07.txt. The number is also the size in
            // bytes and the age in minutes: f00.txt is empty and the newest, f59.txt the oldest.
            writeFile(inFolder(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'))), i, i);
        }
        // Neither a folder nor data still arriving is a received file.
        QVERIFY(QDir(folder()).mkdir(QStringLiteral("sub")));
        writeFile(inFolder(FileNames::temporaryName(QStringLiteral("incoming.bin"))), 5, 0);
        startHome();
        const QStringList names = listedNames(*_home);
        QCOMPARE(names.size(), 50);
        QCOMPARE(names.first(), QStringLiteral("f00.txt"));
        QCOMPARE(names.last(), QStringLiteral("f49.txt"));

        // Acts on the 50 rows listed at this moment, not on the whole record, and empties the list
        // at once.
        _home->clearReceivedHistory();
        QVERIFY(_home->receivedFileEntries().isEmpty());
        QVERIFY(!hiddenListWritten());
        // Hidden in the record: the History sheet lists only the ten that were not listed.
        QCOMPARE(historyNames().size(), 10);
        // Clearing does not fetch older files by itself; they come with this load. Of the 60 files
        // f00 to f49 are now hidden, so f50 leads the remaining ten.
        _home->loadReceivedFiles();
        QTRY_VERIFY(!_home->isLoadingFiles());
        QCOMPARE(listedNames(*_home).size(), 10);
        QCOMPARE(listedNames(*_home).first(), QStringLiteral("f50.txt"));
        for (int i = 0; i < 60; ++i) {
            QVERIFY(
                QFile::exists(inFolder(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0')))));
        }
    }

    // Only the engine's own temporaries are left out: a received "backup.part", a user's hidden
    // file and a file of that name stored while another arrives all show.
    void onlyTheEnginesTemporariesAreLeftOut()
    {
        writeFile(inFolder(QStringLiteral("backup.part")), 1, 3);
        writeFile(inFolder(QStringLiteral(".notes")), 1, 2);
        startHome();
        QCOMPARE(listedNames(*_home), QStringList({".notes", "backup.part"}));

        // A file still arriving does not show; once stored it does.
        _home->setAlwaysAccept(true);
        RawPeer peer;
        QVERIFY(peer.connectTo(_app->config.transferPort));
        peer.send(WireProtocol::buildFirstFlight(QStringLiteral("pc")));
        QCOMPARE(peer.readBytes(1), QByteArray(1, 1));
        // Announces 10 bytes and sends 5, which holds the transfer halfway for as long as the test
        // needs its temporary file on disk.
        peer.send(WireProtocol::buildFileDescriptor(QStringLiteral("photo.part"), 10) + "12345");
        QTRY_VERIFY(
            QFile::exists(inFolder(FileNames::temporaryName(QStringLiteral("photo.part")))));
        _home->loadReceivedFiles();
        QTRY_VERIFY(!_home->isLoadingFiles());
        QCOMPARE(listedNames(*_home), QStringList({".notes", "backup.part"}));
        // The last five bytes make up the announced 10. The byte read next confirms the file, so
        // it is stored before the list is looked at again.
        peer.send("67890");
        QCOMPARE(peer.readBytes(1), QByteArray(1, 1));
        // The Receive screen that opened meanwhile lists it; Home does once that closes.
        QVERIFY(_app->context->receiveScreenOpen());
        receiveScreenCloses();
        QTRY_COMPARE(listedNames(*_home).value(0), QStringLiteral("photo.part"));
        QCOMPARE(listedNames(*_home).size(), 3);
    }

    // Hiding touches the mark in the record only: the row leaves Home and the History sheet, while
    // the file stays on disk.
    void hideKeepsTheFileAndHidesItForGood()
    {
        startWithThreeFiles();
        QSignalSpy snacks(_home.get(), &HomeScreenState::snackBarRequested);
        _home->hideReceivedFile(inFolder(QStringLiteral("b.jpg")));
        QCOMPARE(listedNames(*_home), QStringList({"c.pdf", "a.txt"}));
        QVERIFY(QFile::exists(inFolder(QStringLiteral("b.jpg"))));
        QVERIFY(!hiddenListWritten());
        QCOMPARE(historyNames(), QStringList({"c.pdf", "a.txt"}));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0][0].toString(), QStringLiteral("Item \"b.jpg\" removed from history"));
        QCOMPARE(snacks[0][1].toBool(), false);

        // Hiding it twice changes nothing more; a reload, and the record read afresh from its
        // file as after a restart, keep it hidden.
        _home->hideReceivedFile(inFolder(QStringLiteral("b.jpg")));
        QCOMPARE(historyNames(), QStringList({"c.pdf", "a.txt"}));
        _home->loadReceivedFiles();
        QTRY_VERIFY(!_home->isLoadingFiles());
        QCOMPARE(listedNames(*_home), QStringList({"c.pdf", "a.txt"}));
        // A second store opened on the same file sees what has been written to disk, not what the
        // running engine holds in memory. Hidden rows are left out by newestReceived(), so b.jpg
        // must not appear.
        TransferStore reopened(storeFile());
        QStringList stored;
        for (const StoredFile &file : reopened.newestReceived(10)) {
            stored.append(file.fileName);
        }
        QCOMPARE(stored, QStringList({"c.pdf", "a.txt"}));
    }

    // One hidden mark for both lists: what Home hides the History sheet hides, and the other
    // way round; no file is touched.
    void homeAndHistoryHideTheSameRows()
    {
        startWithThreeFiles();
        _home->hideReceivedFile(inFolder(QStringLiteral("b.jpg")));
        QCOMPARE(historyNames(), QStringList({"c.pdf", "a.txt"}));

        // Stays alive beyond the load, unlike the one in historyNames(), because a batch is
        // removed through it.
        HistoryState history(*_app->context);
        history.load();
        const QList<HistoryGroup> &groups = history.batches()->groups();
        // Finds the group by its first entry, which is enough here as a.txt was not sent in a
        // batch with others. constFirst() needs a group that is not empty.
        const auto a = std::find_if(groups.begin(), groups.end(), [](const HistoryGroup &group) {
            return group.entries.constFirst().fileName == QLatin1String("a.txt");
        });
        QVERIFY(a != groups.end());
        // removeBatch() takes a position, so the iterator is turned into an index before the call
        // changes the list.
        history.removeBatch(static_cast<int>(a - groups.begin()));
        _home->loadReceivedFiles();
        QTRY_VERIFY(!_home->isLoadingFiles());
        QCOMPARE(listedNames(*_home), QStringList{"c.pdf"});

        // Clear History on Home hides what Home lists, in the sheet too.
        writeFile(inFolder(QStringLiteral("d.txt")), 1, 0);
        // The file was written straight into the folder with no transfer behind it, so its arrival
        // is entered in the record by hand.
        _app->recordReceived(inFolder(QStringLiteral("d.txt")));
        _home->loadReceivedFiles();
        QTRY_VERIFY(!_home->isLoadingFiles());
        QCOMPARE(listedNames(*_home), QStringList({"d.txt", "c.pdf"}));
        _home->clearReceivedHistory();
        QVERIFY(historyNames().isEmpty());
        _home->loadReceivedFiles();
        QTRY_VERIFY(!_home->isLoadingFiles());
        QVERIFY(_home->receivedFileEntries().isEmpty());
        for (const char *name : {"a.txt", "b.jpg", "c.pdf", "d.txt"}) {
            QVERIFY(QFile::exists(inFolder(QLatin1String(name))));
        }
        QVERIFY(!hiddenListWritten());

        // A file that arrives later at a path hidden before is a new row, and shows.
        QVERIFY(QFile::remove(inFolder(QStringLiteral("d.txt"))));
        writeFile(inFolder(QStringLiteral("d.txt")), 2, 0);
        _app->recordReceived(inFolder(QStringLiteral("d.txt")));
        _home->loadReceivedFiles();
        QTRY_VERIFY(!_home->isLoadingFiles());
        QCOMPARE(listedNames(*_home), QStringList{"d.txt"});
        QCOMPARE(historyNames(), QStringList{"d.txt"});
    }

    // The list of hidden files an earlier version kept in the preferences is taken into the
    // record once and removed; while the record lives only in memory it is kept for later.
    void anEarlierHiddenListIsTakenIntoTheRecordOnce_data()
    {
        QTest::addColumn<bool>("inFile");
        QTest::newRow("record in a file") << true;
        QTest::newRow("record in memory") << false;
    }
    void anEarlierHiddenListIsTakenIntoTheRecordOnce()
    {
        QFETCH(bool, inFile);
        // A fixture made without a path keeps its record in memory. It replaces the one from
        // init() before any file is written, because the folder helpers below ask the current
        // fixture for their paths.
        if (!inFile) {
            _app = std::make_unique<AppFixture>();
        }
        // Must be written before Home starts, since start() is what reads the old list. The second
        // path names a file that does not exist, and such an entry must not get in the way of the
        // first.
        Preferences::open(_app->settingsFile)
            ->setValue(Preferences::hiddenReceivedFilePaths,
                       QStringList{inFolder(QStringLiteral("b.jpg")),
                                   _app->homePath(QStringLiteral("elsewhere/gone.txt"))});
        writeFile(inFolder(QStringLiteral("a.txt")), 10, 30);
        writeFile(inFolder(QStringLiteral("b.jpg")), 20, 20);
        writeFile(inFolder(QStringLiteral("c.pdf")), 30, 10);
        startHome();
        QCOMPARE(listedNames(*_home), QStringList({"c.pdf", "a.txt"}));
        QCOMPARE(historyNames(), QStringList({"c.pdf", "a.txt"}));
        // With a record on disk the old list is gone after the start. With one in memory it stays,
        // or the hidden files would show again once that record is lost.
        QCOMPARE(hiddenListWritten(), !inFile);
        if (inFile) {
            TransferStore reopened(storeFile());
            QCOMPARE(reopened.newestReceived(10).size(), 2);
        }

        // Hiding another adds nothing to the old list.
        _home->hideReceivedFile(inFolder(QStringLiteral("c.pdf")));
        QCOMPARE(hiddenListWritten(), !inFile);
        if (!inFile) {
            // Still the two paths written at the beginning: c.pdf was hidden in the record and not
            // appended here.
            QCOMPARE(QSettings(_app->settingsFile, QSettings::IniFormat)
                         .value(Preferences::hiddenReceivedFilePaths)
                         .toStringList()
                         .size(),
                     2);
        }
        // Uses the same context and therefore the same record, so the hidden marks hold in the
        // in-memory case too and only a.txt is left.
        HomeScreenState restarted(*_app->context);
        restarted.start();
        QTRY_VERIFY(!restarted.isLoadingFiles());
        QCOMPARE(listedNames(restarted), QStringList{"a.txt"});
    }

    // The counterpart of hiding: the file goes from the disk and the row from Home, but the
    // History sheet keeps its entry.
    void deleteRemovesFileButNotTheHiddenList()
    {
        startWithThreeFiles();
        QSignalSpy snacks(_home.get(), &HomeScreenState::snackBarRequested);
        _home->deleteReceivedFile(inFolder(QStringLiteral("c.pdf")));
        QVERIFY(!QFile::exists(inFolder(QStringLiteral("c.pdf"))));
        QCOMPARE(listedNames(*_home), QStringList({"b.jpg", "a.txt"}));
        // The history still tells that it arrived.
        QCOMPARE(historyNames(), QStringList({"c.pdf", "b.jpg", "a.txt"}));
        QCOMPARE(snacks[0][0].toString(), QStringLiteral("File \"c.pdf\" deleted from device"));
        QCOMPARE(snacks[0][1].toBool(), true);

        // Gone already: the row still goes and the message still shows.
        QVERIFY(QFile::remove(inFolder(QStringLiteral("a.txt"))));
        // A file that is already gone counts as deleted, so the user is not left with a row that
        // cannot be removed.
        _home->deleteReceivedFile(inFolder(QStringLiteral("a.txt")));
        QCOMPARE(listedNames(*_home), QStringList({"b.jpg"}));
        QCOMPARE(snacks.size(), 2);
    }

    // Delete All is bound to the rows on screen. Of 52 files the 50 newest are listed, so f50.txt
    // and f51.txt survive on disk, and the history still tells of all 52.
    void deleteAllRemovesOnlyListedFiles()
    {
        for (int i = 0; i < 52; ++i) {
            writeFile(inFolder(QStringLiteral("f%1.txt").arg(i, 2, 10, QLatin1Char('0'))), 1, i);
        }
        startHome();
        QSignalSpy snacks(_home.get(), &HomeScreenState::snackBarRequested);
        _home->deleteAllReceivedFiles();
        QVERIFY(_home->receivedFileEntries().isEmpty());
        QCOMPARE(QDir(folder()).entryList(QDir::Files), QStringList({"f50.txt", "f51.txt"}));
        QCOMPARE(historyNames().size(), 52);
        QCOMPARE(snacks[0][0].toString(),
                 QStringLiteral("All received files have been deleted from device"));

        // Nothing listed: nothing happens.
        _home->deleteAllReceivedFiles();
        // Neither call may report anything for an empty list, so the message count stays at the
        // one from the first Delete All.
        _home->clearReceivedHistory();
        QCOMPARE(snacks.size(), 1);
    }

    // Only regular files are taken in from the folder; a file that changed since it arrived is
    // kept, counted in the message, and leaves the list.
    void deleteAllSaysHowManyCouldNotBeDeleted()
    {
        writeFile(inFolder(QStringLiteral("a.txt")), 1, 3);
        writeFile(inFolder(QStringLiteral("b.txt")), 1, 2);
        writeFile(inFolder(QStringLiteral("c.txt")), 1, 1);
        // encodeName() gives the bytes the C call needs for the path. A pipe is an entry in the
        // folder but not a regular file, so it must not become a row.
        QVERIFY(::mkfifo(QFile::encodeName(inFolder(QStringLiteral("pipe"))).constData(), 0600) ==
                0);
        // Listening on a path puts a socket file in the folder, a second kind of entry that is not
        // a regular file.
        QLocalServer socket;
        QVERIFY(socket.listen(inFolder(QStringLiteral("socket"))));
        startHome();
        QCOMPARE(listedNames(*_home), QStringList({"c.txt", "b.txt", "a.txt"}));
        {
            // The inner block closes the file before Delete All runs, so the added bytes are on
            // disk and the change can be seen.
            QFile changed(inFolder(QStringLiteral("b.txt")));
            QVERIFY(changed.open(QIODevice::Append));
            changed.write("edited");
        }
        QSignalSpy snacks(_home.get(), &HomeScreenState::snackBarRequested);

        _home->deleteAllReceivedFiles();
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0][0].toString(),
                 QStringLiteral("1 of 3 received files could not be deleted from device"));
        QCOMPARE(snacks[0][1].toBool(), true);
        QVERIFY(!QFile::exists(inFolder(QStringLiteral("a.txt"))));
        QVERIFY(!QFile::exists(inFolder(QStringLiteral("c.txt"))));
        // The one byte written at first plus the added text: the file was kept whole, not cut
        // short or made anew.
        QCOMPARE(readFile(inFolder(QStringLiteral("b.txt"))), QByteArray("xedited"));
        QVERIFY(_home->receivedFileEntries().isEmpty());
        QVERIFY(QFileInfo::exists(inFolder(QStringLiteral("pipe"))));
    }

    // Here the deletion itself fails, so the rows stay, unlike a changed file, whose row leaves
    // the list although the file is kept.
    void deleteAllInAReadOnlyFolderDeletesNothing()
    {
        writeFile(inFolder(QStringLiteral("a.txt")), 1, 3);
        writeFile(inFolder(QStringLiteral("b.txt")), 1, 2);
        startHome();
        // Permissions would not stop a test that runs as root: a read-only mount does.
        const ReadOnlyBind readOnly(folder());
        if (!readOnly.isActive()) {
            QSKIP("no mount namespace here for a read-only folder");
        }
        QSignalSpy snacks(_home.get(), &HomeScreenState::snackBarRequested);
        _home->deleteAllReceivedFiles();
        QCOMPARE(snacks[0][0].toString(),
                 QStringLiteral("2 of 2 received files could not be deleted from device"));
        QCOMPARE(listedNames(*_home), QStringList({"b.txt", "a.txt"}));
        QVERIFY(QFile::exists(inFolder(QStringLiteral("a.txt"))));
    }

    // Guards against a folder read in one go, which would freeze the window while a large folder
    // loads.
    void aLargeFolderIsReadWithoutHoldingTheEventLoop()
    {
        for (int i = 0; i < 3000; ++i) {
            // Opening for writing is enough to create an empty file, and leaving the loop body
            // closes it, so 3000 handles are never open at once.
            QFile file(inFolder(QStringLiteral("n%1").arg(i)));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        // startHome() would wait for the end of the load and so hide the very state checked next.
        _home = std::make_unique<HomeScreenState>(*_app->context);
        _home->start();
        // Still reading when start() returns: the rest comes in later turns of the loop.
        QVERIFY(_home->isLoadingFiles());
        QTRY_VERIFY(!_home->isLoadingFiles());
        QCOMPARE(_home->receivedFileEntries().size(), 50);
    }

    // A chosen folder is stored, shown, listed, and the running server stores the next file
    // there without being restarted.
    void chosenFolderTakesTheNextFileAndTheList()
    {
        // Kept for later, to show that the new file did not land in the former folder.
        const QString defaultFolder = folder();
        writeFile(inFolder(QStringLiteral("old.txt")), 5, 10);
        startHome();
        QCOMPARE(_home->receivedFolder(), defaultFolder);
        QCOMPARE(listedNames(*_home), QStringList({"old.txt"}));
        const QString chosen = _app->homePath(QStringLiteral("chosen place"));
        QVERIFY(QDir().mkpath(chosen));
        // Not received: never listed.
        writeFile(chosen + QStringLiteral("/there.txt"), 5, 1);
        QSignalSpy folderChanges(_home.get(), &HomeScreenState::receivedFolderChanged);

        // The URL ends in a slash on purpose: the folder must be stored and shown without it, as
        // the comparisons below expect.
        _home->chooseReceivedFolder(QUrl::fromLocalFile(chosen + QLatin1Char('/')));

        QCOMPARE(folderChanges.size(), 1);
        QCOMPARE(_home->receivedFolder(), chosen);
        QCOMPARE(_home->receivedFolderUrl(), QUrl::fromLocalFile(chosen));
        QCOMPARE(QSettings(_app->settingsFile, QSettings::IniFormat)
                     .value(Preferences::receivedFilesFolder)
                     .toString(),
                 chosen);
        // The engine and the context must follow the choice at once, or the next file would still
        // go to the former folder.
        QCOMPARE(_app->engine->saveDirectory(), chosen);
        QCOMPARE(_app->context->receivedFolder(), chosen);
        // What arrived before stays listed where it is.
        QTRY_VERIFY(!_home->isLoadingFiles());
        QCOMPARE(listedNames(*_home), QStringList({"old.txt"}));
        QVERIFY(_app->engine->isServerRunning());

        _home->setAlwaysAccept(true);
        const auto sender = _app->makeSender();
        EventLog received(*_app->engine);
        EventLog sent(*sender);
        const QString source = _app->homePath(QStringLiteral("next.bin"));
        const QByteArray hash = writeRandomFile(source, 200'000);
        QVERIFY(sender->sendFile(source, QStringLiteral("127.0.0.1"), 1, {}, 1));
        QTRY_VERIFY_WITH_TIMEOUT(sent.has(TransferStatus::completed), 30'000);
        QTRY_VERIFY(received.has(TransferStatus::completed));
        const QString stored = chosen + QStringLiteral("/next.bin");
        // The receiver's completion event carries the path of the stored file. The wait above
        // ensures there is an event, as last() must not be called on an empty list.
        QCOMPARE(received.ofStatus(TransferStatus::completed).last().message, stored);
        QCOMPARE(fileHash(stored), hash);
        QVERIFY(!QFile::exists(defaultFolder + QStringLiteral("/next.bin")));
        receiveScreenCloses();
        // Files from two folders stand in one list, because the rows come from the record and not
        // from reading the current folder.
        QTRY_COMPARE(listedNames(*_home), QStringList({"next.bin", "old.txt"}));

        // After a restart the Home screen starts out in the chosen folder.
        HomeScreenState restarted(*_app->context);
        restarted.start();
        QCOMPARE(restarted.receivedFolder(), chosen);
    }

    // The chosen folder went while the window ran: the next request still reaches the user,
    // says why nothing can be stored and waits; the folder is never made again; the default
    // folder takes the file once chosen in the question.
    void requestWithAMissingFolderWaitsForAUsableOne()
    {
        const QString chosen = _app->homePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(chosen));
        // Set before the start and while the folder exists, so Home begins with a usable folder
        // that then disappears under it.
        Preferences::open(_app->settingsFile)->setValue(Preferences::receivedFilesFolder, chosen);
        startHome();
        QVERIFY(QDir(chosen).removeRecursively());

        QSignalSpy dialogs(_home.get(), &HomeScreenState::connectionRequested);
        QSignalSpy receiveScreens(_home.get(), &HomeScreenState::receiveScreenRequested);
        const auto sender = _app->makeSender();
        EventLog sent(*sender);
        const QString source = _app->homePath(QStringLiteral("late.txt"));
        const QByteArray hash = writeRandomFile(source, 2000);
        QVERIFY(sender->sendFile(source, QStringLiteral("127.0.0.1"), 1, {}, 1));
        QTRY_COMPARE(dialogs.size(), 1);
        RequestQuestion *const question = _home->request();
        QVERIFY2(question->folderProblem().contains(chosen), qPrintable(question->folderProblem()));
        // No acceptance while nothing can be stored.
        QVERIFY(!question->answer(true));
        QTest::qWait(100);
        QVERIFY(!sent.has(TransferStatus::error));
        QCOMPARE(receiveScreens.size(), 0);

        // Clears the problem and takes the stored choice out of the settings, instead of writing
        // the default path there.
        question->useDefaultFolder();
        QCOMPARE(question->folderProblem(), QString());
        const QString defaultFolder = defaultReceivedFolder();
        QCOMPARE(_home->receivedFolder(), defaultFolder);
        QVERIFY(!QSettings(_app->settingsFile, QSettings::IniFormat)
                     .contains(Preferences::receivedFilesFolder));
        QVERIFY(question->answer(true));
        QTRY_VERIFY(sent.has(TransferStatus::completed));
        QCOMPARE(fileHash(defaultFolder + QStringLiteral("/late.txt")), hash);
        // Neither the failed acceptance nor the stored file may have brought the removed folder
        // back.
        QVERIFY(!QFileInfo::exists(chosen));
    }

    // Requests answered busy while one waits are told on screen, once per address.
    void busyAnswersAreToldOncePerAddress()
    {
        startHome();
        QSignalSpy dialogs(_home.get(), &HomeScreenState::connectionRequested);
        QSignalSpy snacks(_home.get(), &HomeScreenState::snackBarRequested);
        RawPeer waiting;
        QVERIFY(waiting.connectTo(_app->config.transferPort));
        waiting.send(WireProtocol::buildFirstFlight(QStringLiteral("first")));
        QTRY_COMPARE(dialogs.size(), 1);
        for (int i = 0; i < 3; ++i) {
            // Made anew in each round, so these are three separate connections from the same
            // address, and that address is what the message is limited by.
            RawPeer other;
            QVERIFY(other.connectTo(_app->config.transferPort));
            other.send(WireProtocol::buildFirstFlight(QStringLiteral("second")));
            QCOMPARE(other.readBytes(1), QByteArray(1, 3));
        }
        QTRY_COMPARE(snacks.size(), 1);
        // The first message ends the wait above, so time is left here for a wrong second or third
        // one.
        QTest::qWait(100);
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0][0].toString(),
                 QStringLiteral("second (127.0.0.1) also tried to send files and was told you "
                                "are busy."));
        QCOMPARE(dialogs.size(), 1);
        _home->answerRequest(false);
        // The three refused peers must not have disturbed the request that was waiting: it is
        // still open and gets its own answer.
        QCOMPARE(waiting.readBytes(1), QByteArray(1, 2));
    }

    // A file placed by hand in the chosen folder is not a received one: never listed, and
    // Delete All leaves it alone.
    void aFilePlacedByHandIsNeitherListedNorDeleted()
    {
        startHome();
        const QString chosen = _app->homePath(QStringLiteral("Downloads"));
        QVERIFY(QDir().mkpath(chosen));
        _home->chooseReceivedFolder(QUrl::fromLocalFile(chosen));
        const QString own = chosen + QStringLiteral("/tax return.pdf");
        // Dated now, so it would be among the newest rows if the folder's content were listed.
        writeFile(own, 100, 0);
        _home->setAlwaysAccept(true);
        const auto sender = _app->makeSender();
        EventLog sent(*sender);
        const QString source = _app->homePath(QStringLiteral("photo.jpg"));
        writeRandomFile(source, 5000);
        QVERIFY(sender->sendFile(source, QStringLiteral("127.0.0.1"), 1, {}, 1));
        QTRY_VERIFY(sent.has(TransferStatus::completed));
        receiveScreenCloses();
        // Compares the whole list, so the file placed by hand would fail this check wherever it
        // stood.
        QTRY_COMPARE(listedNames(*_home), QStringList{"photo.jpg"});

        _home->deleteAllReceivedFiles();
        QVERIFY(!QFile::exists(chosen + QStringLiteral("/photo.jpg")));
        // Compares the content and not only the presence, so a file emptied or written over would
        // be noticed.
        QCOMPARE(readFile(own), QByteArray(100, 'x'));
        // A reload must not take the file into the record belatedly either.
        _home->loadReceivedFiles();
        QTRY_VERIFY(!_home->isLoadingFiles());
        QVERIFY(_home->receivedFileEntries().isEmpty());
    }

    // Deleting one file acts only on the file that arrived.
    void deleteKeepsAFileThatIsNoLongerTheReceivedOne_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("written to") << "append";
        QTest::newRow("replaced by another of the same name") << "replace";
    }
    void deleteKeepsAFileThatIsNoLongerTheReceivedOne()
    {
        QFETCH(QString, change);
        startWithThreeFiles();
        const QString path = inFolder(QStringLiteral("b.jpg"));
        if (change == QLatin1String("append")) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            file.write("!");
        } else {
            // The new file has the name and size of the received one and nearly the same date, so
            // a comparison of name and size would take it for the original.
            QVERIFY(QFile::remove(path));
            writeFile(path, 20, 20);
        }
        QSignalSpy snacks(_home.get(), &HomeScreenState::snackBarRequested);
        _home->deleteReceivedFile(path);
        QVERIFY(QFile::exists(path));
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0][0].toString(),
                 QStringLiteral("File \"b.jpg\" was not deleted: it changed after it was received"));
        // The row leaves the list although the file stays, and the reload below must not bring it
        // back, since what now lies at that path is not what was received.
        QCOMPARE(listedNames(*_home), QStringList({"c.pdf", "a.txt"}));
        _home->loadReceivedFiles();
        QTRY_VERIFY(!_home->isLoadingFiles());
        QCOMPARE(listedNames(*_home), QStringList({"c.pdf", "a.txt"}));
    }

    // A received file deleted or moved by other means leaves the list at the next load.
    void aFileGoneByOtherMeansLeavesTheList()
    {
        startWithThreeFiles();
        // Moved out of the folder rather than deleted. Home learns of neither change by itself
        // here; the load that follows finds that both paths are gone.
        QVERIFY(QFile::rename(inFolder(QStringLiteral("c.pdf")), _app->homePath("c.pdf")));
        QVERIFY(QFile::remove(inFolder(QStringLiteral("a.txt"))));
        _home->loadReceivedFiles();
        QTRY_VERIFY(!_home->isLoadingFiles());
        QCOMPARE(listedNames(*_home), QStringList{"b.jpg"});
    }

    // An unreadable record is moved aside, a new one starts, and the user hears of it once.
    void anUnreadableRecordIsToldAndStartedAnew()
    {
        // The fixture from init() is dropped so that a new one can open a damaged record: the file
        // has to be there before the store is opened.
        _app.reset();
        QTemporaryDir data;
        const QString storeFile = data.filePath(QStringLiteral("transfers.sqlite"));
        {
            QFile garbage(storeFile);
            QVERIFY(garbage.open(QIODevice::WriteOnly));
            garbage.write(QByteArray(4096, '\x07'));
        }
        _app = std::make_unique<AppFixture>(storeFile);
        _home = std::make_unique<HomeScreenState>(*_app->context);
        // The spy is placed between construction and start(), because the message comes while Home
        // starts and startHome() would leave no room for it.
        QSignalSpy snacks(_home.get(), &HomeScreenState::snackBarRequested);
        _home->start();
        QTRY_VERIFY(!_home->isLoadingFiles());
        QCOMPARE(snacks.size(), 1);
        const QString text = snacks[0][0].toString();
        // Only the beginning is compared, as the name of the kept file ends in a part the test
        // does not know in advance.
        QVERIFY2(text.startsWith(QStringLiteral("The list of received files could not be read, so "
                                                "a new one was started. The old one was kept as ") +
                                 storeFile + QStringLiteral(".unreadable-")),
                 qPrintable(text));
        QCOMPARE(snacks[0][1].toBool(), true);
        // The new record takes over the original path, so the next start finds it in the usual
        // place.
        QCOMPARE(_app->engine->store().file(), storeFile);
    }

    void unusableFolderIsRefusedAndNothingChanges_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("missing") << QStringLiteral("missing");
        QTest::newRow("a file") << QStringLiteral("file");
        QTest::newRow("not local") << QStringLiteral("remote");
        QTest::newRow("read-only") << QStringLiteral("readonly");
    }
    // Offers four kinds of unusable folder. The choice must be refused with one message, and Home,
    // the settings file and the engine must all keep what they had.
    void unusableFolderIsRefusedAndNothingChanges()
    {
        QFETCH(QString, kind);
        startHome();
        const QString before = _home->receivedFolder();
        QUrl url;
        // Declared outside the branches so that the read-only mount lasts until the folder has
        // been offered and refused.
        std::unique_ptr<ReadOnlyBind> readOnly;
        if (kind == QLatin1String("missing")) {
            url = QUrl::fromLocalFile(_app->homePath(QStringLiteral("gone")));
        } else if (kind == QLatin1String("file")) {
            writeFile(_app->homePath(QStringLiteral("plain.txt")), 1, 1);
            url = QUrl::fromLocalFile(_app->homePath(QStringLiteral("plain.txt")));
        } else if (kind == QLatin1String("remote")) {
            url = QUrl(QStringLiteral("https://example.invalid/folder"));
        } else {
            const QString locked = _app->homePath(QStringLiteral("locked"));
            QVERIFY(QDir().mkpath(locked));
            readOnly = std::make_unique<ReadOnlyBind>(locked);
            if (!readOnly->isActive()) {
                // Skips only this row of the data; the other three kinds need no mount.
                QSKIP("no mount namespace here for a read-only folder");
            }
            url = QUrl::fromLocalFile(locked);
        }
        QSignalSpy snacks(_home.get(), &HomeScreenState::snackBarRequested);

        _home->chooseReceivedFolder(url);

        QCOMPARE(snacks.size(), 1);
        QVERIFY2(snacks[0][0].toString().startsWith(
                     QStringLiteral("Received files cannot be stored in this folder: ")),
                 qPrintable(snacks[0][0].toString()));
        QCOMPARE(snacks[0][1].toBool(), true);
        QCOMPARE(_home->receivedFolder(), before);
        // The key must be absent altogether: no folder was chosen before, so not even the former
        // path may have been written.
        QVERIFY(!QSettings(_app->settingsFile, QSettings::IniFormat)
                     .contains(Preferences::receivedFilesFolder));
        QCOMPARE(_app->engine->saveDirectory(), before);
        // Refusing a folder that does not exist must not create it. For the other kinds this holds
        // anyway, as nothing uses that name.
        QVERIFY(!QFile::exists(_app->homePath(QStringLiteral("gone"))));
    }
};

// Runs the tests with an event loop but without a display, which suffices because HomeScreenState
// is driven through its methods and signals alone. The generated file below is needed because the
// class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestHomeScreenState)
#include "tst_home_screen_state.moc"
