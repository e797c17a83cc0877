#include "app_fixture.h"
#include "file_picker.h"
#include "formatters.h"
#include "language_service.h"
#include "loopback_receivers.h"
#include "preferences.h"
#include "send_screen_state.h"
#include "test_support.h"

#include <QDateTime>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QSet>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

#include <sys/stat.h>

using Transfer::FileMark;

namespace {

// Hands the screen the paths a person would choose, or a failure, on the next turn of the loop.
class FixedFilePicker : public FilePicker {
public:
    // What the next request answers with. An empty list stands for a dialog that was dismissed.
    QStringList next;
    // Wins over the paths when set, and stays set, so later requests in the same test fail too.
    QString error;
    int requests = 0;
    // Remembers only the latest request, so a test can tell a folder request from a file request
    // that follows it.
    bool folderAsked = false;

    // Answers after the call has returned, as a real dialog would, which gives the screen a time
    // in which it is reading. Paths and error are looked up when the timer fires, not when the
    // request is made. The picker is the timer's context object, so nothing fires once it is
    // destroyed.
    void pick(bool folder) override
    {
        ++requests;
        folderAsked = folder;
        QTimer::singleShot(0, this, [this] {
            if (error.isEmpty()) {
                Q_EMIT chosen(next);
            } else {
                Q_EMIT failed(error);
            }
        });
    }
};

// Every status line the screen showed, without repeats in a row.
class StatusLines : public QObject {
public:
    // Build it before starting the run, or the first lines are lost. The state is held by
    // reference and has to outlive this object, which holds when it is a local of a test, since
    // the state goes in cleanup.
    explicit StatusLines(SendScreenState &state)
    {
        connect(state.run(), &SendProgress::changed, this, [this, &state] {
            const SendProgress &run = state.progress();
            const QString line = run.statusText();
            // The change signal also comes for mere progress, with the same text as before.
            // Dropping those repeats lets tests count a line: one entry means the line was reached
            // once.
            if (lines.isEmpty() || lines.last() != line) {
                lines.append(line);
            }
            // Counts as 0.0 once the run is over, so the full bar of a finished run does not enter
            // the maximum. The test with empty files relies on this: it expects 0.0 here and 1.0
            // from the progress itself.
            maxProgress = std::max(maxProgress, state.isTransferring() ? run.progress() : 0.0);
            if (!run.etaText().isEmpty() && state.isTransferring()) {
                etaShown = true;
            }
        });
    }
    QStringList lines;
    double maxProgress = 0.0;
    bool etaShown = false;
};

// When each of the sender's events arrived, to see the pauses between files.
class SenderClock : public QObject {
public:
    // An event with its arrival time, in milliseconds since the clock was built.
    struct Stamp {
        TransferEvent event;
        qint64 atMs;
    };
    // Listens to the engine itself, not to the screen, so it shows what was really started. Build
    // it before the run whose events are to be measured.
    explicit SenderClock(TransferService &engine)
    {
        _clock.start();
        connect(&engine, &TransferService::transferEvents, this, [this](const TransferEvent &e) {
            // Leaves out receive events and those without a batch id, so the index in a stamp is a
            // position within a sent batch.
            if (e.direction == TransferDirection::send && !e.batchId.isEmpty()) {
                stamps.append({e, _clock.elapsed()});
            }
        });
    }
    // Stamps are in order of arrival, so the first match is the earliest. The index counts from 1,
    // as in "File 1/3". A result of -1 means no such event came, which tests use as proof that a
    // file was not started or did not fail.
    qint64 firstAt(TransferStatus status, int index) const
    {
        for (const Stamp &stamp : stamps) {
            if (stamp.event.status == status && stamp.event.currentIndex == index) {
                return stamp.atMs;
            }
        }
        return -1;
    }
    QList<Stamp> stamps;

private:
    QElapsedTimer _clock;
};

} // namespace

// Each slot is a case of its own; a slot ending in _data supplies rows for the one with the same
// name, which then runs once per row. The helpers above the slots are plain members, so Qt Test
// does not take them for cases.
class TestSendScreenState : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> _app;
    // Was given a reference into the fixture's context and a raw pointer to the picker, so it has
    // to be destroyed before both.
    std::unique_ptr<SendScreenState> _state;
    // Owned here; the state gets just the bare pointer.
    std::unique_ptr<FixedFilePicker> _picker;
    // The port the engine sends to. Receivers in these tests listen on the same number and differ
    // by loopback address.
    quint16 _port = 0;
    quint16 _discoveryPort = 0;

    QString settingsFile() const { return _app->settingsFile; }
    QString path(const QString &name) const { return _app->homePath(name); }

    // Writes f1.bin, f2.bin and so on, one per size, and returns their paths in that order. Sizes
    // {10, 20, 30} give f1.bin with 10 bytes up to f3.bin with 30. The names start again at f1.bin
    // on a second call within a test.
    QStringList writeFiles(const QList<qint64> &sizes)
    {
        QStringList paths;
        for (int i = 0; i < sizes.size(); ++i) {
            const QString file = path(QStringLiteral("f%1.bin").arg(i + 1));
            writeRandomFile(file, sizes[i], i + 1);
            paths.append(file);
        }
        return paths;
    }

    // Picks the files through the picker, as a person would.
    bool choose(const QStringList &paths)
    {
        _picker->next = paths;
        _state->pickFiles();
        // Works because the state counts as reading as soon as the request is made. If it did not,
        // the condition would hold at once and the wait would end before the picker had answered.
        // A dismissed or failed request ends the reading as well.
        return QTest::qWaitFor([&] { return !_state->isReadingFiles(); }, 5000);
    }

    // Sends one datagram and does not look at whether it arrived. A caller that depends on it has
    // to repeat it or wait for its effect.
    void announce(const QByteArray &payload)
    {
        QUdpSocket socket;
        socket.writeDatagram(payload, QHostAddress::LocalHost, _discoveryPort);
    }

    bool hearDevices(const QStringList &ips)
    {
        return QTest::qWaitFor(
            [&] {
                for (const QString &ip : ips) {
                    announce("Lumenrift:dev_" + ip.toUtf8() + ":" + ip.toUtf8());
                }
                // Compares the number of devices, not their addresses, so devices left from an
                // earlier call in the same test count too.
                return _state->deviceList().devices().size() >= ips.size();
            },
            5000);
    }

    // True at once when no run is going. Calling it right after a start is sound only because
    // starting marks the run as transferring before it returns; tests that need proof of the start
    // check that first.
    bool waitForEnd(int timeoutMs = 30000)
    {
        return QTest::qWaitFor([&] { return !_state->isTransferring(); }, timeoutMs);
    }

    // One mark per file, not per row: a folder's row adds one for each file in it.
    QList<FileMark> marks() const
    {
        QList<FileMark> marks;
        for (const SendBatchModel::Row &row : _state->batch().rows()) {
            for (const SendBatchModel::File &file : row.files) {
                marks.append(file.mark);
            }
        }
        return marks;
    }
    // Also gives Pending for a path that is not in the batch, so ask it about listed files only.
    FileMark markOf(const QString &path) const
    {
        for (const SendBatchModel::Row &row : _state->batch().rows()) {
            for (const SendBatchModel::File &file : row.files) {
                if (file.file.path == path) {
                    return file.mark;
                }
            }
        }
        return FileMark::Pending;
    }
    // The batch's rows as the list shows them.
    QStringList rowNames() const
    {
        QStringList names;
        for (int row = 0; row < _state->files()->rowCount(); ++row) {
            names.append(_state->files()
                             ->data(_state->files()->index(row), SendBatchModel::NameRole)
                             .toString());
        }
        return names;
    }
    // The batch flattened to its files, where a file from a folder carries its path beginning with
    // the folder's name. The row names show the same folder once.
    QStringList fileNames() const
    {
        QStringList names;
        for (const SendFile &file : _state->batch().files()) {
            names.append(file.name);
        }
        return names;
    }
    QString statusText() const { return _state->progress().statusText(); }
    TransferStatus status() const { return _state->progress().status(); }

private Q_SLOTS:
    // Qt Test calls this before each case and before each data row. The picker has to be in place
    // before a test picks something, and the check at the end makes sure announcements can be
    // heard, since the device tests would otherwise just time out.
    void init()
    {
        _app = std::make_unique<AppFixture>();
        _port = _app->config.transferPort;
        _discoveryPort = _app->config.discoveryPort;
        _state = std::make_unique<SendScreenState>(*_app->context);
        _picker = std::make_unique<FixedFilePicker>();
        _state->setFilePicker(_picker.get());
        _state->start();
        QVERIFY(_app->engine->isDiscoveryRunning());
    }
    // The order matters: the state goes first, while the picker it points to and the context it
    // refers to still exist.
    void cleanup()
    {
        _state.reset();
        _picker.reset();
        _app.reset();
    }

    // The batch

    void pickingAddsNewPathsInOrderAndResetsMarks()
    {
        // The first pick below is f2, f1, on purpose not in name order, so that the list can be
        // seen to keep the order of picking.
        const QStringList paths = writeFiles({10, 20, 30});
        QSignalSpy reading(_state.get(), &SendScreenState::isReadingFilesChanged);
        QVERIFY(choose({paths[1], paths[0]}));
        // One change when reading begins and one when it ends.
        QCOMPARE(reading.count(), 2);
        // A file gone since it was picked is named, never listed as an empty one.
        QSignalSpy snacks(_state.get(), &SendScreenState::snackBarRequested);
        // Mixes a path already listed, a new one and one that does not exist. Only f3.bin joins,
        // so the order becomes f2, f1, f3.
        QVERIFY(choose({paths[0], paths[2], path("missing.bin")}));
        QStringList picked;
        for (const SendFile &file : _state->batch().files()) {
            picked.append(file.name);
        }
        QCOMPARE(picked, (QStringList{"f2.bin", "f1.bin", "f3.bin"}));
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("Files not found: missing.bin"));
        // 20 + 10 + 30 bytes: f1.bin, picked twice, counts once.
        QCOMPARE(_state->totalSize(), formatBytes(60));
        QCOMPARE(_state->fileCount(), 3);
        QCOMPARE(marks(), QList<FileMark>(3, FileMark::Pending));

        // Takes the row, counted from 0: this is f1.bin, the second one picked, so f2.bin stays
        // first.
        _state->removeFile(1);
        QCOMPARE(_state->batch().files().first().name, QStringLiteral("f2.bin"));
        QCOMPARE(_state->fileCount(), 2);
        _state->clearAll();
        QCOMPARE(_state->fileCount(), 0);
        QCOMPARE(status(), TransferStatus::idle);
    }

    // Removing a file or clearing the batch can be taken back: the rows come back at their
    // places with their marks, and after Clear All the receivers' stored files too, so that a
    // finished batch does not offer to send everything again.
    void removalsAreTakenBackWithTheirMarks()
    {
        Receiver receiver(QStringLiteral("127.0.0.1"), _port, true);
        QVERIFY(receiver.listening);
        const QStringList paths = writeFiles({10, 20, 30});
        QVERIFY(choose(paths));
        _state->setManualIp(true);
        _state->setIpText(QStringLiteral("127.0.0.1"));
        _state->startTransfer();
        QVERIFY(waitForEnd());
        QCOMPARE(marks(), QList<FileMark>(3, FileMark::Sent));
        // A finished run by itself gives nothing to undo; only a removal does.
        QVERIFY(!_state->canUndo());

        QSignalSpy offers(_state.get(), &SendScreenState::undoOffered);
        _state->removeFile(1);
        QCOMPARE(offers.count(), 1);
        QCOMPARE(offers.last().first().toString(), QStringLiteral("\"f2.bin\" removed"));
        QVERIFY(_state->canUndo());
        _state->undoRemoval();
        QVERIFY(!_state->canUndo());
        // Back in the middle where it was, not at the end.
        QCOMPARE(_state->batch().files().at(1).path, paths[1]);
        QCOMPARE(marks(), QList<FileMark>(3, FileMark::Sent));

        _state->clearAll();
        QCOMPARE(_state->fileCount(), 0);
        QCOMPARE(offers.last().first().toString(), QStringLiteral("Selection cleared"));
        _state->undoRemoval();
        QCOMPARE(_state->batch().files().size(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(_state->batch().files().at(row).path, paths[row]);
        }
        QCOMPARE(marks(), QList<FileMark>(3, FileMark::Sent));
        // Were the memory of what the receiver has stored lost with the batch, this would be 3 and
        // the start button would offer copies. With it restored, nothing is left to send.
        QCOMPARE(_state->unsentFilesCount(), 0);
        QVERIFY(!_state->canStart());
        // A second Undo has nothing left to put back.
        _state->undoRemoval();
        QCOMPARE(_state->fileCount(), 3);

        // Choosing files after a removal is a new batch: the removal stays.
        _state->removeFile(0);
        // The counts here: 3 files, less the one removed, plus this one, makes 3. The undo below
        // must leave it at 3; had it put the removed file back, there would be 4.
        const QStringList more = {path(QStringLiteral("extra.bin"))};
        writeRandomFile(more.first(), 5, 9);
        QVERIFY(choose(more));
        QVERIFY(!_state->canUndo());
        _state->undoRemoval();
        QCOMPARE(_state->fileCount(), 3);
        QCOMPARE(_state->batch().files().last().path, more.first());
        // Clearing an empty batch offers nothing.
        _state->clearAll();
        // The clearing just above had files to clear and made its offer, so the count starts
        // afresh for the clearing of an empty batch.
        offers.clear();
        _state->clearAll();
        QCOMPARE(offers.count(), 0);
    }

    void dismissingOrFailingLeavesTheBatch()
    {
        const QStringList paths = writeFiles({10});
        QVERIFY(choose(paths));
        // An empty choice counts as a dismissed dialog: the batch keeps its file and is not
        // replaced by nothing.
        QVERIFY(choose({}));
        QCOMPARE(_state->fileCount(), 1);

        QSignalSpy snacks(_state.get(), &SendScreenState::snackBarRequested);
        // The picker still has the old paths in hand, but with an error set it reports the failure
        // instead.
        _picker->error = QStringLiteral("portal gone");
        QVERIFY(choose(paths));
        QCOMPARE(_state->fileCount(), 1);
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.first().at(0).toString(), QStringLiteral("Error: portal gone"));
        // The second argument is true for notes that report a problem.
        QCOMPARE(snacks.first().at(1).toBool(), true);
    }

    // A dropped folder joins as its files, each named by its path; what inside cannot be sent
    // is named in the note.
    void droppedFoldersJoinAsTheirFiles()
    {
        const QStringList paths = writeFiles({5, 7});
        QVERIFY(QDir(_app->homePath({})).mkpath(QStringLiteral("Holiday/2026")));
        writeRandomFile(path(QStringLiteral("Holiday/a.jpg")), 3);
        writeRandomFile(path(QStringLiteral("Holiday/2026/b.jpg")), 4);
        // A named pipe has no contents to send as a file. It sits inside the folder, so the folder
        // still joins and the pipe alone is reported, by its path from the folder down.
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("Holiday/pipe"))).constData(),
                          0600),
                 0);
        QSignalSpy snacks(_state.get(), &SendScreenState::snackBarRequested);
        // Drops f1.bin twice; it is listed once, at its first place.
        _state->addDroppedUrls({QUrl::fromLocalFile(paths[0]),
                                QUrl::fromLocalFile(path(QStringLiteral("Holiday"))),
                                QUrl::fromLocalFile(paths[1]), QUrl::fromLocalFile(paths[0])});
        // Four files in three rows. Checked without waiting, as dropped items have joined by the
        // time the call returns.
        QCOMPARE(_state->fileCount(), 4);
        QCOMPARE(rowNames(), (QStringList{"f1.bin", "Holiday", "f2.bin"}));
        // Within the folder the files are ordered by path, so 2026/b.jpg comes before a.jpg: the
        // digit sorts before the letter.
        QCOMPARE(fileNames(),
                 (QStringList{"f1.bin", "Holiday/2026/b.jpg", "Holiday/a.jpg", "f2.bin"}));
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.first().at(0).toString(),
                 QStringLiteral("Left out 1 entries that cannot be sent (unreadable, special or "
                                "linking out of their folder): Holiday/pipe"));
        QCOMPARE(snacks.first().at(1).toBool(), true);

        // The folder's row goes with all its files, and comes back with them.
        QSignalSpy offers(_state.get(), &SendScreenState::undoOffered);
        // Row 1 is the folder, not the second file. Both its files go, and the total falls from 19
        // to 5 + 7 = 12 bytes.
        _state->removeFile(1);
        QCOMPARE(fileNames(), (QStringList{"f1.bin", "f2.bin"}));
        QCOMPARE(_state->totalSize(), formatBytes(12));
        QCOMPARE(offers.last().first().toString(), QStringLiteral("\"Holiday\" removed"));
        _state->undoRemoval();
        QCOMPARE(rowNames(), (QStringList{"f1.bin", "Holiday", "f2.bin"}));
        QCOMPARE(_state->fileCount(), 4);
    }

    // "Add Folder" asks the picker for a folder; the one chosen joins as its files.
    void aChosenFolderJoinsAsItsFiles()
    {
        QVERIFY(QDir(_app->homePath({})).mkpath(QStringLiteral("Album/inner")));
        writeRandomFile(path(QStringLiteral("Album/inner/b.jpg")), 4);
        // A hidden file joins like the others, and comes first because a dot sorts before a
        // letter.
        writeRandomFile(path(QStringLiteral("Album/.a.jpg")), 3);
        _picker->next = {path(QStringLiteral("Album"))};
        _state->pickFolder();
        QVERIFY(QTest::qWaitFor([&] { return !_state->isReadingFiles(); }, 5000));
        QVERIFY(_picker->folderAsked);
        QCOMPARE(_state->fileCount(), 2);
        QCOMPARE(rowNames(), QStringList{"Album"});
        QCOMPARE(fileNames(), (QStringList{"Album/.a.jpg", "Album/inner/b.jpg"}));
        // A plain file request after the folder request, to see that the kind asked for does not
        // stick.
        QVERIFY(choose({}));
        QVERIFY(!_picker->folderAsked);
    }

    // Whatever cannot be sent stays out, each kind named in one line of one note.
    void droppedThingsThatAreNotFilesAreNamed()
    {
        const QStringList paths = writeFiles({5});
        // Left empty, so there is nothing in it to send and it is reported as such instead of
        // becoming an empty row.
        QVERIFY(QDir(_app->homePath({})).mkdir(QStringLiteral("Holiday")));
        QCOMPARE(::mkfifo(QFile::encodeName(path(QStringLiteral("pipe"))).constData(), 0600), 0);
        QList<QUrl> dropped{QUrl::fromLocalFile(path(QStringLiteral("Holiday"))),
                            QUrl::fromLocalFile(path(QStringLiteral("gone.txt"))),
                            QUrl::fromLocalFile(path(QStringLiteral("pipe"))),
                            QUrl::fromLocalFile(QStringLiteral("/dev/null")),
                            QUrl(QStringLiteral("file://otherhost/share/report.pdf")),
                            QUrl::fromLocalFile(paths[0])};
        // With gone.txt these make eight paths that do not exist. The note names the first five
        // and counts the rest: gone.txt and lost 0 to lost 3, then (+3).
        for (int index = 0; index < 7; ++index) {
            dropped.append(QUrl::fromLocalFile(path(QStringLiteral("lost %1").arg(index))));
        }
        QSignalSpy snacks(_state.get(), &SendScreenState::snackBarRequested);
        _state->addDroppedUrls(dropped);
        QCOMPARE(_state->fileCount(), 1);
        // Thirteen dropped items of five kinds still give one note, with one line for each kind
        // that was left out.
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.first().at(0).toString(),
                 QStringLiteral("Folders without a file to send are left out: Holiday\n"
                                "Files not found: gone.txt, lost 0, lost 1, lost 2, lost 3 (+3)\n"
                                "Only files can be sent, not pipes, devices or sockets: pipe, null\n"
                                "Files on another computer cannot be sent: "
                                "file://otherhost/share/report.pdf"));
        QCOMPARE(snacks.first().at(1).toBool(), true);
    }

    void deleteAfterSendIsKeptInThePreferences()
    {
        QCOMPARE(_state->deleteAfterSend(), false);
        _state->setDeleteAfterSend(true);
        // Opens the settings file anew, so the value is seen where the next start would find it
        // and not just in the state's own memory.
        QCOMPARE(Preferences::open(settingsFile())->value(Preferences::deleteAfterSend).toBool(),
                 true);
        // A second screen on the same context stands for opening the screen again; it takes the
        // stored choice when started.
        SendScreenState reopened(*_app->context);
        reopened.start();
        QCOMPARE(reopened.deleteAfterSend(), true);
    }

    // The receivers

    // A lone device is chosen by itself; once another is listed, none is (a forged device must
    // never be chosen for the user); in manual mode nothing is.
    void aLoneDeviceIsSelectedUnlessManual()
    {
        QVERIFY(hearDevices({"10.0.0.7"}));
        QCOMPARE(_state->deviceList().selected(), QStringList{"10.0.0.7"});
        // The second device undoes the automatic choice of the first, so sending to either now
        // takes a deliberate selection.
        QVERIFY(hearDevices({"10.0.0.7", "10.0.0.8"}));
        QVERIFY(_state->deviceList().selected().isEmpty());
        QVERIFY(!_state->canStart());
        // Announced with an underscore, shown with a space.
        QCOMPARE(_state->deviceList().nameFor("10.0.0.8"), QStringLiteral("dev 10.0.0.8"));

        // Selects the whole list unless it is already selected in full, in which case it clears
        // the selection.
        _state->toggleSelectAll();
        QCOMPARE(_state->deviceList().selected(), (QStringList{"10.0.0.7", "10.0.0.8"}));
        QVERIFY(_state->allDevicesSelected());
        _state->toggleSelectAll();
        QVERIFY(_state->deviceList().selected().isEmpty());

        // Neither in manual mode nor back in auto mode does anything choose itself now.
        _state->setManualIp(true);
        announce("Lumenrift:late:10.0.0.9");
        // Waits for the new device to be listed first; an empty selection before that would prove
        // nothing.
        QVERIFY(QTest::qWaitFor([&] { return _state->deviceList().devices().size() == 3; }));
        QVERIFY(_state->deviceList().selected().isEmpty());
        _state->setManualIp(false);
        announce("Lumenrift:late:10.0.0.9");
        // Nothing is expected to happen, so there is no condition to wait for. The fixed pause
        // gives the announcement time to arrive and do the wrong thing.
        QTest::qWait(200);
        QVERIFY(_state->deviceList().selected().isEmpty());
    }

    // The device is announced just until it is first listed and then falls silent. The wait is
    // long enough for the list to drop it on its own, and its selection has to go with it.
    void aSilentDeviceLeavesTheList()
    {
        QVERIFY(hearDevices({"10.0.0.7"}));
        QVERIFY(QTest::qWaitFor([&] { return _state->deviceList().devices().isEmpty(); }, 8000));
        QVERIFY(_state->deviceList().selected().isEmpty());
    }

    // Each row gives the address mode, the text typed, whether files are picked, and the note
    // expected. An empty note means that the run must start.
    void startingChecksTargetsAndFiles_data()
    {
        QTest::addColumn<bool>("manual");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("withFiles");
        QTest::addColumn<QString>("snack");

        QTest::newRow("no files") << true << "127.0.0.1" << false << "Please select files first.";
        QTest::newRow("three groups")
            << true << "10.0.0" << true << "Please enter a valid IP address.";
        QTest::newRow("letters") << true << "10.0.0.a" << true
                                 << "Please enter a valid IP address.";
        // Spaces alone count as no address, which gives a different note from an address with the
        // wrong shape.
        QTest::newRow("blank address")
            << true << "  " << true << "Please select a device or enter an IP Address.";
        QTest::newRow("no device")
            << false << "" << true << "Please select a device or enter an IP Address.";
        // The shape only: a group above 255 starts a run whose connection then fails.
        QTest::newRow("group above 255") << true << " 256.1.1.1 " << true << "";
    }
    void startingChecksTargetsAndFiles()
    {
        QFETCH(bool, manual);
        QFETCH(QString, typed);
        QFETCH(bool, withFiles);
        QFETCH(QString, snack);
        if (withFiles) {
            QVERIFY(choose(writeFiles({3})));
        }
        _state->setManualIp(manual);
        _state->setIpText(typed);
        // Watches only from here, so that notes from picking the files are not counted.
        QSignalSpy snacks(_state.get(), &SendScreenState::snackBarRequested);
        _state->startTransfer();
        if (snack.isEmpty()) {
            QVERIFY(snacks.isEmpty());
            QVERIFY(_state->isTransferring());
            // The run takes over from listening for announcements; it is back once the run ends.
            QVERIFY(!_app->engine->isDiscoveryRunning());
            QVERIFY(waitForEnd());
            QCOMPARE(status(), TransferStatus::error);
            // The failed connection marks the file, so it can be seen in the list and sent again.
            QCOMPARE(marks(), QList<FileMark>{FileMark::Failed});
            return;
        }
        QCOMPARE(snacks.count(), 1);
        QCOMPARE(snacks.first().at(0).toString(), snack);
        QCOMPARE(snacks.first().at(1).toBool(), true);
        // A refused start changes nothing: no run, and the devices are still listened for.
        QVERIFY(!_state->isTransferring());
        QVERIFY(_app->engine->isDiscoveryRunning());
    }

    // Runs against real receivers

    void oneReceiverGetsTheFilesInOrder()
    {
        Receiver receiver(QStringLiteral("127.0.0.1"), _port, true);
        QVERIFY(receiver.listening);
        // A middle-sized file, one of a single byte and a larger one, 2'300'001 bytes together.
        const QList<qint64> sizes{300'000, 1, 2'000'000};
        const QStringList paths = writeFiles(sizes);
        QVERIFY(choose(paths));
        _state->setManualIp(true);
        _state->setIpText(QStringLiteral("127.0.0.1"));
        QVERIFY(_state->canStart());
        // Both observers are in place before the start, so the first connecting event and its line
        // are caught.
        StatusLines lines(*_state);
        SenderClock clock(*_app->engine);

        _state->startTransfer();
        QVERIFY(_state->isTransferring());
        // Read before the event loop runs again: the total is known at the start, not gathered
        // file by file.
        QCOMPARE(_state->progress().totalBytes(), 2'300'001);
        QVERIFY(waitForEnd());

        QCOMPARE(receiver.storedNames(), (QStringList{"f1.bin", "f2.bin", "f3.bin"}));
        // The stored event's message is the path under which the receiver saved the file, so this
        // compares contents and not just names.
        for (const TransferEvent &stored : receiver.stored()) {
            QCOMPARE(fileHash(stored.message), fileHash(path(stored.fileName)));
        }
        QCOMPARE(marks(), QList<FileMark>(3, FileMark::Sent));
        QCOMPARE(statusText(), QStringLiteral("All 3 Files Sent Successfully!"));
        QCOMPARE(_state->progress().progress(), 1.0);
        for (const char *expected :
             {"Connecting to Receiver (File 1/3)...", "Sending File 1/3...",
              "Connecting to Receiver (File 2/3)...", "Sending File 2/3...",
              "Connecting to Receiver (File 3/3)...", "Sending File 3/3..."}) {
            QVERIFY2(lines.lines.contains(QLatin1String(expected)),
                     qPrintable(lines.lines.join('\n')));
        }
        // An absent line would give index -1 and pass this comparison, so it rests on the loop
        // above having found both lines.
        QVERIFY(lines.lines.indexOf("Sending File 1/3...") <
                lines.lines.indexOf("Connecting to Receiver (File 2/3)..."));
        // The ends of files between two others never claim the whole batch: that line comes
        // once, last.
        QCOMPARE(lines.lines.count("All 3 Files Sent Successfully!"), 1);
        QCOMPARE(lines.lines.last(), QStringLiteral("All 3 Files Sent Successfully!"));
        // Each file starts once the one before is confirmed, never before.
        for (int next = 2; next <= 3; ++next) {
            // For the second file this is the start of connecting for file 2 less the completion
            // of file 1. A negative value means the two overlapped.
            const qint64 pause = clock.firstAt(TransferStatus::connecting, next) -
                                 clock.firstAt(TransferStatus::completed, next - 1);
            QVERIFY2(pause >= 0, qPrintable(QString::number(pause)));
        }
        // Listening again once the run is over.
        QVERIFY(_app->engine->isDiscoveryRunning());

        // Every file got there: resuming would only make copies, so there is nothing to start.
        QVERIFY(_state->hasSuccessfulFiles());
        QCOMPARE(_state->unsentFilesCount(), 0);
        QVERIFY(!_state->canStart());
    }

    void twoReceiversAtOnce()
    {
        Receiver first(QStringLiteral("127.0.0.1"), _port, true);
        // The second answers each request a little later, so that the first is always ahead.
        Receiver second(QStringLiteral("127.0.0.2"), _port, false);
        // Without the delay either receiver might finish first, and the marks and byte counts
        // expected below depend on the order.
        second.answerDelayMs = 300;
        QVERIFY(first.listening && second.listening);
        const QList<qint64> sizes{400'000, 600'000};
        const QStringList paths = writeFiles(sizes);
        QVERIFY(choose(paths));
        _state->setDeleteAfterSend(true);
        QVERIFY(hearDevices({"127.0.0.1", "127.0.0.2"}));
        // With two devices listed none is chosen by itself, so both are selected here.
        _state->toggleSelectAll();
        QCOMPARE(_state->deviceList().selected().size(), 2);
        StatusLines lines(*_state);

        _state->startTransfer();
        // Both receivers count: (400'000 + 600'000) × 2.
        QCOMPARE(_state->progress().totalBytes(), 2'000'000);
        // Heard after the screen: the state has taken in each event when these run.
        QList<FileMark> firstFileMarks;
        // This list and the two beside it get one entry per receiver, as each reports the
        // completion of file 1. Entry 0 belongs to the faster receiver and entry 1 to the slower.
        QList<qint64> sentAtCompletion;
        QStringList sentTexts;
        QObject::connect(_app->engine.get(), &TransferService::transferEvents, _state.get(),
                         [&](const TransferEvent &event) {
                             if (event.status == TransferStatus::completed &&
                                 event.currentIndex == 1) {
                                 const SendProgress &run = _state->progress();
                                 firstFileMarks.append(markOf(paths[0]));
                                 sentAtCompletion.append(run.sentBytes());
                                 sentTexts.append(run.sentText());
                                 // A failure in here leaves only this handler; the test itself
                                 // goes on.
                                 QCOMPARE(run.progress(), double(run.sentBytes()) / 2'000'000.0);
                             }
                         });
        QVERIFY(waitForEnd());

        QCOMPARE(first.storedNames(), (QStringList{"f1.bin", "f2.bin"}));
        QCOMPARE(second.storedNames(), (QStringList{"f1.bin", "f2.bin"}));
        // A file is Sent only when all selected receivers have it. After the first completion the
        // other copy is still on its way, so the mark stays Sending.
        QCOMPARE(firstFileMarks, (QList<FileMark>{FileMark::Sending, FileMark::Sent}));
        // Both copies count towards the run; the line of bytes counts one copy.
        QVERIFY(sentAtCompletion[0] >= 400'000);
        // Two copies of the first file are through by now, 2 × 400'000; parts of the second file
        // may add to that.
        QVERIFY(sentAtCompletion[1] >= 800'000);
        // The share of the whole run is applied to the size of one copy. With 800'000 of 2'000'000
        // bytes sent, 40 %, the line reads as 400'000 of 1'000'000.
        QCOMPARE(sentTexts[1],
                 formatBytes(qint64(double(sentAtCompletion[1]) / 2'000'000.0 * 1'000'000.0)) +
                     " / " + formatBytes(1'000'000));
        // With more than one receiver a line begins with the receiver's place and name, so the two
        // can be told apart.
        QVERIFY(lines.lines.join('\n').contains("[1/2] dev 127.0.0.1: Sending File"));
        QVERIFY(lines.lines.join('\n').contains("[2/2] dev 127.0.0.2: Sending File"));
        QCOMPARE(statusText(), QStringLiteral("All 2 Files Sent Successfully!"));
        QCOMPARE(marks(), QList<FileMark>(2, FileMark::Sent));
        // Delete after send: gone from the disk, still listed.
        QVERIFY(!QFile::exists(paths[0]) && !QFile::exists(paths[1]));
        QCOMPARE(_state->fileCount(), 2);
    }

    // Delete after send deletes only what was sent: a file written to, or replaced by another
    // of the same size and time, once its send began, stays.
    void deleteAfterSendKeepsWhatChangedDuringTheSend()
    {
        Receiver receiver(QStringLiteral("127.0.0.1"), _port, true);
        QVERIFY(receiver.listening);
        const QStringList paths = writeFiles({1000, 2000, 3000});
        // Ten minutes back, so that a write during the send clearly gives the file another time,
        // while the copy made later can be given exactly this one.
        const QDateTime then = QDateTime::currentDateTime().addSecs(-600);
        for (const QString &file : paths) {
            QFile dated(file);
            QVERIFY(dated.open(QIODevice::ReadWrite));
            QVERIFY(dated.setFileTime(then, QFileDevice::FileModificationTime));
        }
        QVERIFY(choose(paths));
        _state->setDeleteAfterSend(true);
        // A lone device is selected by itself, so no selection is needed before the start.
        QVERIFY(hearDevices({"127.0.0.1"}));
        QSignalSpy snacks(_state.get(), &SendScreenState::snackBarRequested);
        // As its data starts, the second file grows and the third is replaced by a copy with
        // the same size and time.
        QSet<int> changed;
        // Acts from inside the engine's event, which puts each change after the file's send began
        // and before the run can end.
        QObject::connect(_app->engine.get(), &TransferService::transferEvents, _state.get(),
                         [&](const TransferEvent &event) {
                             if (event.status != TransferStatus::transferring ||
                                 changed.contains(event.currentIndex)) {
                                 return;
                             }
                             // Transferring events repeat while a file is sent. Each index is
                             // handled once; otherwise more bytes would be appended and the size
                             // checked below would be off.
                             changed.insert(event.currentIndex);
                             if (event.currentIndex == 2) {
                                 QFile grown(paths[1]);
                                 QVERIFY(grown.open(QIODevice::ReadWrite | QIODevice::Append));
                                 grown.write("more");
                             } else if (event.currentIndex == 3) {
                                 const QString copy = path(QStringLiteral("copy"));
                                 // Builds the replacement beside the original and moves it over in
                                 // one step. The path, size and time stay the same but it is
                                 // another file, so comparing size and time alone would not
                                 // notice.
                                 QVERIFY(QFile::copy(paths[2], copy));
                                 QFile dated(copy);
                                 QVERIFY(dated.open(QIODevice::ReadWrite));
                                 QVERIFY(dated.setFileTime(then, QFileDevice::FileModificationTime));
                                 dated.close();
                                 // The standard rename replaces an existing target on this
                                 // platform, while QFile::rename refuses to.
                                 QVERIFY(std::rename(QFile::encodeName(copy).constData(),
                                                     QFile::encodeName(paths[2]).constData()) ==
                                         0);
                             }
                         });

        _state->startTransfer();
        QVERIFY(waitForEnd());
        QCOMPARE(statusText(), QStringLiteral("All 3 Files Sent Successfully!"));
        QCOMPARE(receiver.storedNames(), (QStringList{"f1.bin", "f2.bin", "f3.bin"}));
        QVERIFY(!QFile::exists(paths[0]));
        // 2000 bytes and the four appended: the file is still there with the change in it.
        QCOMPARE(QFileInfo(paths[1]).size(), 2004);
        QVERIFY(QFile::exists(paths[2]));
        // Both files are named in a single note, and the run itself still counts as a success.
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0][0].toString(),
                 QStringLiteral("Not deleted, since they changed during the send: f2.bin, f3.bin"));
        QCOMPARE(snacks[0][1].toBool(), true);
    }

    // A receiver that accepts and then takes no data: after a few seconds the status line says
    // that the run waits for it, and Cancel still ends the run.
    void aReceiverThatTakesNoDataIsWaitedFor()
    {
        QTcpServer silent;
        QVERIFY(silent.listen(QHostAddress(QStringLiteral("127.0.0.1")), _port));
        QObject::connect(&silent, &QTcpServer::newConnection, &silent, [&silent] {
            // The server owns the connection, so it closes when the server goes out of scope.
            QTcpSocket *const connection = silent.nextPendingConnection();
            // Qt stops taking data from the system once this much waits unread.
            connection->setReadBufferSize(64 * 1024);
            QObject::connect(connection, &QTcpSocket::readyRead, connection, [connection] {
                // The first data is answered with one byte, which the sender takes as acceptance.
                // The property keeps later data from being answered again. Nothing is ever read,
                // so the buffers fill and the sender can write no more.
                if (!connection->property("answered").toBool()) {
                    connection->setProperty("answered", true);
                    connection->write(QByteArray(1, 1));
                }
            });
        });
        // Far larger than what the buffers on both ends can swallow, so the send has to stall part
        // way.
        QVERIFY(choose(writeFiles({64 * 1024 * 1024})));
        QVERIFY(hearDevices({"127.0.0.1"}));
        StatusLines lines(*_state);

        _state->startTransfer();
        // The stall is noticed only after some seconds without progress, so the limit is generous.
        QTRY_COMPARE_WITH_TIMEOUT(statusText(), QStringLiteral("Waiting for the receiver…"), 15000);
        QVERIFY(lines.lines.contains(QStringLiteral("Sending File 1/1...")));
        // Some bytes did leave before the stall, so this is a run that stopped moving and not one
        // that never began.
        QVERIFY(_state->progress().sentBytes() > 0);
        _state->cancelTransfer();
        QVERIFY(waitForEnd());
        QCOMPARE(statusText(), QStringLiteral("Error: Transfer canceled"));
    }

    void aFailingReceiverGetsNoMoreWhileTheOtherFinishes()
    {
        Receiver healthy(QStringLiteral("127.0.0.1"), _port, true);
        Receiver refusing(QStringLiteral("127.0.0.2"), _port, false);
        // Refuses the first request. The second run further down is accepted, so the list covers
        // just that one answer.
        refusing.answers = {false};
        QVERIFY(healthy.listening && refusing.listening);
        const QStringList paths = writeFiles({100'000, 200'000, 300'000});
        QVERIFY(choose(paths));
        _state->setDeleteAfterSend(true);
        QVERIFY(hearDevices({"127.0.0.1", "127.0.0.2"}));
        _state->toggleSelectAll();

        _state->startTransfer();
        QVERIFY(waitForEnd());

        QCOMPARE(healthy.storedNames(), (QStringList{"f1.bin", "f2.bin", "f3.bin"}));
        QCOMPARE(refusing.storedNames(), QStringList{});
        // Time for a wrongly started second request to show up before the requests are counted.
        QTest::qWait(400);
        QCOMPARE(refusing.requests, 1);
        // The healthy receiver has stored all three files, yet none is Sent: the first failed at
        // the other receiver, and the other two were not tried there.
        QCOMPARE(marks(), (QList<FileMark>{FileMark::Failed, FileMark::Pending, FileMark::Pending}));
        QCOMPARE(status(), TransferStatus::error);
        QCOMPARE(
            statusText(),
            QStringLiteral("Error: The connection request was rejected by the target device."));
        // Delete after send is on, but a file stays on the disk while one of its receivers lacks
        // it.
        for (const QString &file : paths) {
            QVERIFY(QFile::exists(file));
        }

        // Again: each receiver gets only what it has not stored, so no copies anywhere.
        QCOMPARE(_state->unsentFilesCount(), 3);
        QVERIFY(_state->canStart());
        _state->startTransfer();
        QVERIFY(waitForEnd());
        QCOMPARE(refusing.storedNames(), (QStringList{"f1.bin", "f2.bin", "f3.bin"}));
        // Unchanged by the second run: had the files been sent here again, copies would appear in
        // this list.
        QCOMPARE(healthy.storedNames(), (QStringList{"f1.bin", "f2.bin", "f3.bin"}));
        QCOMPARE(marks(), QList<FileMark>(3, FileMark::Sent));
        QCOMPARE(_state->unsentFilesCount(), 0);
        // Now both receivers have stored them, so the deletion held back after the first run takes
        // place.
        for (const QString &file : paths) {
            QVERIFY(!QFile::exists(file));
        }
    }

    // A folder whose send stopped part way is resumed in the same batch: the receiver keeps the
    // rest in the folder it already made, byte for byte, and nothing twice. Choosing the folder
    // again makes a new batch, which the receiver keeps apart.
    void aResumedFolderLandsInOneFolder_data()
    {
        // Tells which side stops the run. The other column is the folder row expected after the
        // stop, as mark, files sent and files failed; it is empty where the run is resumed before
        // that could be read.
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("rowAfterStop");
        // The receiver drops the second file as it comes.
        QTest::newRow("the receiver cancels") << "receiver" << "failed 1 1";
        // Resumed at once, while the cancelled connection of the first file still closes.
        QTest::newRow("the sender cancels and resumes at once") << "sender" << "";
    }
    void aResumedFolderLandsInOneFolder()
    {
        QFETCH(QString, stop);
        QFETCH(QString, rowAfterStop);
        Receiver receiver(QStringLiteral("127.0.0.1"), _port, true);
        QVERIFY(receiver.listening);
        const QStringList names{"Album/a.bin", "Album/b.bin", "Album/inner/c.bin"};
        QVERIFY(QDir(_app->homePath({})).mkpath(QStringLiteral("Album/inner")));
        // Two large files, so that a stop at the first data event comes well before the file is
        // complete.
        writeRandomFile(path(names[0]), 16'000'000, 1);
        writeRandomFile(path(names[1]), 16'000'000, 2);
        writeRandomFile(path(names[2]), 1000, 3);
        _state->addDroppedUrls({QUrl::fromLocalFile(path(QStringLiteral("Album")))});
        QCOMPARE(rowNames(), QStringList{"Album"});
        _state->setManualIp(true);
        _state->setIpText(QStringLiteral("127.0.0.1"));
        // Reads the folder's row through the model's roles, as the list does. "failed 1 1" means
        // the folder is marked failed, with one file sent and one failed; the third was not tried
        // and is in neither count.
        const auto row = [this] {
            const QModelIndex at = _state->files()->index(0);
            const auto mark = at.data(SendBatchModel::MarkRole).value<FileMark>();
            return QStringLiteral("%1 %2 %3")
                .arg(mark == FileMark::Failed ? "failed"
                     : mark == FileMark::Sent ? "sent"
                                              : "other")
                .arg(at.data(SendBatchModel::SentCountRole).toInt())
                .arg(at.data(SendBatchModel::FailedCountRole).toInt());
        };

        // Limits the stop to one. In the sender's case the resumed run raises the same event, and
        // without this it would be cancelled and restarted over and over.
        bool stopped = false;
        if (stop == QLatin1String("receiver")) {
            QObject::connect(receiver.engine.get(), &TransferService::transferEvents, this,
                             [&](const TransferEvent &event) {
                                 if (!stopped && event.status == TransferStatus::transferring &&
                                     event.currentIndex == 2) {
                                     stopped = true;
                                     receiver.engine->cancelReceive();
                                 }
                             });
        } else {
            QObject::connect(_app->engine.get(), &TransferService::transferEvents, this,
                             [&](const TransferEvent &event) {
                                 if (!stopped && event.direction == TransferDirection::send &&
                                     event.status == TransferStatus::transferring) {
                                     stopped = true;
                                     // Cancels and starts again within one event, so the old
                                     // connection has had no turn of the loop in which to close
                                     // before the new run begins.
                                     _state->cancelTransfer();
                                     _state->startTransfer();
                                 }
                             });
        }
        _state->startTransfer();
        QVERIFY(waitForEnd(60000));
        QVERIFY(stopped);
        // The sender's case has already resumed inside its handler, and the wait above covered
        // that run as well.
        if (!rowAfterStop.isEmpty()) {
            QCOMPARE(row(), rowAfterStop);
            // The file that failed and the one not yet tried. The first is with the receiver and
            // must not go again.
            QCOMPARE(_state->unsentFilesCount(), 2);
            _state->startTransfer();
            QVERIFY(waitForEnd(60000));
        }
        QCOMPARE(status(), TransferStatus::completed);
        QCOMPARE(row(), QStringLiteral("sent 3 0"));
        QCOMPARE(_state->unsentFilesCount(), 0);

        // Lists the receiver's files relative to its folder, sorted. Hidden files are included, so
        // that leftovers of the stopped transfer would show up too.
        const auto received = [&] {
            QStringList files;
            const QDir folder(receiver.folder());
            QDirIterator it(folder.path(), QDir::Files | QDir::Hidden,
                            QDirIterator::Subdirectories);
            while (it.hasNext()) {
                files.append(folder.relativeFilePath(it.next()));
            }
            files.sort();
            return files;
        };
        QCOMPARE(received(), names);
        for (const QString &name : names) {
            QCOMPARE(fileHash(QDir(receiver.folder()).filePath(name)), fileHash(path(name)));
        }

        // The same folder chosen again is a new batch: it goes beside the first.
        _state->clearAll();
        _state->addDroppedUrls({QUrl::fromLocalFile(path(QStringLiteral("Album")))});
        _state->startTransfer();
        QVERIFY(waitForEnd(60000));
        // The new batch gets a folder of its own name with a number and the first stays as it was.
        // It is listed first since a space sorts before a slash.
        QCOMPARE(received(), (QStringList{"Album (1)/a.bin", "Album (1)/b.bin",
                                          "Album (1)/inner/c.bin"} +
                              names));
    }

    void emptyFilesEndCompletedWithAFullBar()
    {
        Receiver receiver(QStringLiteral("127.0.0.1"), _port, true);
        QVERIFY(choose(writeFiles({0, 0})));
        _state->setManualIp(true);
        _state->setIpText(QStringLiteral("127.0.0.1"));
        StatusLines lines(*_state);
        _state->startTransfer();
        // With nothing to count, progress cannot be a share of bytes. The bar stays at 0 and no
        // remaining time is shown while the run goes on, and the bar is full at its end.
        QCOMPARE(_state->progress().totalBytes(), 0);
        QVERIFY(waitForEnd());
        QCOMPARE(lines.maxProgress, 0.0);
        QVERIFY(!lines.etaShown);
        QCOMPARE(receiver.stored().size(), 2);
        QCOMPARE(status(), TransferStatus::completed);
        QCOMPARE(_state->progress().progress(), 1.0);
        QCOMPARE(marks(), QList<FileMark>(2, FileMark::Sent));

        // The status line speaks the language chosen afterwards.
        QSignalSpy redraws(_state->run(), &SendProgress::changed);
        _app->language->setLanguage(AppLanguage::de);
        // One redraw for the new language, without a run or another event behind it.
        QCOMPARE(redraws.count(), 1);
        QCOMPARE(statusText(),
                 AppTranslations::tr(AppLanguage::de, QStringLiteral("all_files_sent"),
                                     {{QStringLiteral("count"), QStringLiteral("2")}}));
        // Guards against a lookup that falls back to English, where the comparison above would
        // pass too.
        QVERIFY(statusText() != QStringLiteral("All 2 Files Sent Successfully!"));
    }

    void cancelOnAFilesEndStartsNoNextFile()
    {
        Receiver receiver(QStringLiteral("127.0.0.1"), _port, true);
        const QStringList paths = writeFiles({1000, 1000, 1000});
        QVERIFY(choose(paths));
        _state->setDeleteAfterSend(true);
        _state->setManualIp(true);
        _state->setIpText(QStringLiteral("127.0.0.1"));
        SenderClock clock(*_app->engine);
        _state->startTransfer();
        // Connected after the screen, so the screen has already taken in the completion when the
        // cancel comes. This is the gap between two files, where no connection is open to be
        // closed.
        QObject::connect(_app->engine.get(), &TransferService::transferEvents, _state.get(),
                         [this](const TransferEvent &event) {
                             if (event.status == TransferStatus::completed) {
                                 _state->cancelTransfer();
                             }
                         });
        QVERIFY(waitForEnd());
        // Longer than the gap between files, to let a second file that was wrongly started show
        // itself.
        QTest::qWait(600);
        QCOMPARE(clock.firstAt(TransferStatus::connecting, 2), -1);
        // The cancel must not turn the finished first file into a failed one.
        QCOMPARE(clock.firstAt(TransferStatus::error, 1), -1);
        QCOMPARE(receiver.stored().size(), 1);
        QCOMPARE(statusText(), QStringLiteral("Error: Transfer canceled"));
        QCOMPARE(marks(), (QList<FileMark>{FileMark::Sent, FileMark::Pending, FileMark::Pending}));
        // Sent, but in a run that was cancelled, so it is not deleted.
        QVERIFY(QFile::exists(paths[0]));
    }

    // Late events of a cancelled run name the files by the run's own positions: whatever the
    // batch became meanwhile, they mark the file they were sent for, or nothing.
    void lateEventsOfACancelledRunFindTheirOwnFile_data()
    {
        // The change made right after the cancel; "remove 2" takes out row 2, counted from 0. The
        // other columns give what the batch, the marks and the status line must be once the late
        // events are in.
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QList<FileMark>>("marks");
        QTest::addColumn<QString>("status");
        // The file in flight failed: its connection was closed under it.
        QTest::newRow("clear all") << "clear" << QStringList{} << QList<FileMark>{}
                                   << "Ready to Send";
        // The file that failed is gone and f2.bin has moved up to its position. A late event
        // matched by position in the batch would mark f2.bin as failed.
        QTest::newRow("remove the file in flight")
            << "remove 0" << QStringList{"f2.bin", "f3.bin"}
            << QList<FileMark>{FileMark::Pending, FileMark::Pending} << "Error: Transfer canceled";
        QTest::newRow("remove the last")
            << "remove 2" << QStringList{"f1.bin", "f2.bin"}
            << QList<FileMark>{FileMark::Failed, FileMark::Pending} << "Error: Transfer canceled";
    }
    void lateEventsOfACancelledRunFindTheirOwnFile()
    {
        QFETCH(QString, change);
        SlowReceiver receiver(QStringLiteral("127.0.0.1"), _port);
        QVERIFY(receiver.listening);
        // Large enough that the first file is still being sent when the cancel comes.
        QVERIFY(choose(writeFiles({4'000'000, 4'000'000, 4'000'000})));
        _state->setManualIp(true);
        _state->setIpText(QStringLiteral("127.0.0.1"));
        _state->startTransfer();
        QVERIFY(QTest::qWaitFor([&] { return status() == TransferStatus::transferring; }));
        // Set up after data began to flow, so it holds just the events around the cancel and after
        // it.
        QSignalSpy ended(&*_app->engine, &TransferService::transferEvents);

        _state->cancelTransfer();
        if (change == QLatin1String("clear")) {
            _state->clearAll();
        } else {
            // Takes the number after the space: "remove 2" gives 2.
            _state->removeFile(change.section(' ', 1).toInt());
        }
        // The cancelled connection reports its end after the change.
        QVERIFY(QTest::qWaitFor([&] {
            // Looks through everything recorded so far, since the error need not be the latest
            // event.
            return std::any_of(ended.cbegin(), ended.cend(), [](const QList<QVariant> &signal) {
                const auto event = signal.first().value<TransferEvent>();
                return event.direction == TransferDirection::send &&
                       event.status == TransferStatus::error;
            });
        }));
        // Gives later events time to come in as well, so the batch is judged in its final state.
        QTest::qWait(300);
        QStringList left;
        for (const SendFile &file : _state->batch().files()) {
            left.append(file.name);
        }
        // Compares with the named column of the current data row.
        QTEST(left, "left");
        QTEST(marks(), "marks");
        QTEST(statusText(), "status");
    }

    // During a run nobody listens for announcements; afterwards the list is kept fresh again:
    // a receiver that went away leaves it, the one still there stays chosen.
    void discoveryResumesWhenTheRunEnds()
    {
        Receiver receiver(QStringLiteral("127.0.0.1"), _port, true);
        QVERIFY(receiver.listening);
        QVERIFY(choose(writeFiles({1000})));
        QVERIFY(hearDevices({"127.0.0.1", "10.0.0.9"}));
        _state->toggleSelectAll();
        // Leaves one of two listed devices selected by hand. The other must be able to go without
        // disturbing this choice.
        _state->toggleDevice(QStringLiteral("10.0.0.9"));
        QCOMPARE(_state->deviceList().selected(), QStringList{"127.0.0.1"});
        _state->startTransfer();
        QVERIFY(!_app->engine->isDiscoveryRunning());
        QVERIFY(waitForEnd());
        QVERIFY(_app->engine->isDiscoveryRunning());
        // Only 127.0.0.1 goes on announcing itself.
        QTimer heartbeat;
        connect(&heartbeat, &QTimer::timeout, this,
                [this] { announce("Lumenrift:dev_127.0.0.1:127.0.0.1"); });
        // Often enough that the device does not count as silent while the test waits for the other
        // one to be dropped.
        heartbeat.start(500);
        QVERIFY(QTest::qWaitFor([&] { return _state->deviceList().devices().size() == 1; }, 10000));
        QCOMPARE(_state->deviceList().devices().first().ip, QStringLiteral("127.0.0.1"));
        QCOMPARE(_state->deviceList().selected(), QStringList{"127.0.0.1"});
    }

    void closingMidRunTouchesNothing()
    {
        Receiver receiver(QStringLiteral("127.0.0.1"), _port, true);
        // The second file has not started when the screen goes, so its arrival shows that the
        // engine carries on with the whole batch, not just with the open connection.
        QVERIFY(choose(writeFiles({3'000'000, 10})));
        _state->setManualIp(true);
        _state->setIpText(QStringLiteral("127.0.0.1"));
        _state->startTransfer();
        QVERIFY(QTest::qWaitFor([&] { return status() == TransferStatus::transferring; }));
        // Destroys the state in the middle of the run. Cleanup resets the same pointer later,
        // which does nothing on an empty one.
        _state.reset();
        // The run goes on by itself and ends without the screen.
        QVERIFY(QTest::qWaitFor([&] { return receiver.stored().size() == 2; }, 30000));
        // Lets the sender's last events be delivered with the state gone; a connection still
        // reaching into it would show here.
        QTest::qWait(300);
    }
};

// Runs on a core application without a window system, so the test needs no display. The moc file
// below is needed because the Q_OBJECT class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestSendScreenState)
#include "tst_send_screen_state.moc"
