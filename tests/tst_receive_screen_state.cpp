/*
 * Runs the receive screen's state object against a real transfer engine over loopback TCP and
 * checks what the user would see: phase, status line, result rows, snack bars and stored files. A
 * test builds an AppFixture, then the state on its context, then something that sends to the
 * fixture's port. LoopbackSender sends whole files through a second engine, while RawPeer writes
 * protocol bytes by hand so that a transfer can be stopped or held half-way. Results arrive
 * through the event loop, so checks that depend on the network wait with QTRY macros, and checks
 * that nothing happens wait a short fixed time first.
 */
#include "app_fixture.h"
#include "default_received_folder.h"
#include "error_handler.h"
#include "home_screen_state.h"
#include "preferences.h"
#include "receive_screen_state.h"
#include "wire_protocol.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTcpServer>

#include <memory>

using namespace WireProtocol;

namespace {

// Answers every request that reaches the screen's dialog the same way.
void answerRequestsWith(ReceiveScreenState &state, bool accept)
{
    // The state is both sender and context object, so the connection ends with it and the captured
    // reference cannot outlive it. The answer is captured by value because the lambda runs after
    // this function has returned.
    QObject::connect(&state, &ReceiveScreenState::connectionRequested, &state,
                     [&state, accept] { state.respondToHandshake(accept); });
}

// A second engine sending to the fixture's over loopback, with its events.
struct LoopbackSender {
    // The log is built from the engine, so the engine has to exist first. Members are initialised
    // in the order they are declared, not in the order of this list.
    explicit LoopbackSender(const AppFixture &app)
        : engine(app.makeSender())
        , log(*engine)
    {
    }
    // The defaults describe a single file outside a batch: one file, an empty batch id, index 1.
    // Indexes count from 1, so the second file of three is sent with 3, the id and 2.
    bool send(const QString &path, int batchCount = 1, const QString &batchId = {},
              int currentIndex = 1)
    {
        // True does not mean that the file has arrived; callers go on to wait for an event in the
        // log or for a change of the receiving state.
        return engine->sendFile(path, QStringLiteral("127.0.0.1"), batchCount, batchId,
                                currentIndex);
    }

    // Keep this above the log: the log is constructed from it and, as members are destroyed in
    // reverse, goes before it.
    std::unique_ptr<TransferService> engine;
    EventLog log;
};

// Names come out in the order of the records, so comparing with a list checks the order of arrival
// as well as the content.
QStringList recordNames(const ReceiveView &view)
{
    QStringList names;
    for (const ReceivedRecord &record : view.batchFiles) {
        names.append(record.name);
    }
    return names;
}

} // namespace

// Each test makes its own fixture and state, so no engine, server or result list carries over to
// the next one. Functions ending in _data supply the rows for the test of the same name, which
// then runs once per row and reads its values with QFETCH.
class TestReceiveScreenState : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> _files;

    QDir files() const { return QDir(_files->path()); }
    // A file of size random bytes; answers its path.
    QString makeFile(const QString &name, qint64 size, quint32 seed) const
    {
        const QString path = files().filePath(name);
        writeRandomFile(path, size, seed);
        return path;
    }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Replacing the pointer
    // deletes the previous folder with the files in it, so names can be reused between rows.
    void init() { _files = std::make_unique<QTemporaryDir>(); }

    // Constructing the state is enough to mark the screen as open and start the server; no further
    // call is made. The inner block ends the state's life while the fixture still lives, so that
    // the last check can see the open mark cleared.
    void startsTheServerAndShowsTheDevice()
    {
        AppFixture app;
        {
            ReceiveScreenState state(*app.context);
            QVERIFY(app.context->receiveScreenOpen());
            QVERIFY(state.isServerRunning());
            QVERIFY(app.engine->isServerRunning());
            QCOMPARE(state.view().status, TransferStatus::serverStarted);
            QVERIFY(state.phase() == Transfer::RunPhase::Idle);
            QCOMPARE(state.savePath(), app.receivedFolder());
            QVERIFY(QFileInfo(app.receivedFolder()).isDir());
            QCOMPARE(state.ipAddresses(), app.engine->getIpAddresses());
            // value(0) gives an empty string for an empty list, so the comparison also holds on a
            // machine that reports no address.
            QCOMPARE(state.selectedIp(), state.ipAddresses().value(0));
            QCOMPARE(state.deviceName(), app.engine->getDeviceName());
            QCOMPARE(state.statusText(),
                     QStringLiteral("Discoverable as '%1'...").arg(state.deviceName()));

            // The status line follows the language.
            QSignalSpy changed(&state, &ReceiveScreenState::viewChanged);
            // The spy was attached after construction, so the one change counted below comes from
            // the language switch alone.
            app.language->setLanguage(AppLanguage::ar);
            QCOMPARE(changed.size(), 1);
            QCOMPARE(state.statusText(),
                     AppTranslations::tr(AppLanguage::ar, QStringLiteral("discoverable_as"),
                                         {{"device", state.deviceName()}}));
        }
        QVERIFY(!app.context->receiveScreenOpen());
    }

    // An empty expected status marks the row whose text is not fixed in advance; the test then
    // derives it from the message the state holds.
    void serverThatCannotStartShowsAnError_data()
    {
        QTest::addColumn<bool>("portTaken");
        QTest::addColumn<QString>("expectedStatus");
        QTest::newRow("port taken")
            << true << QStringLiteral("Error: Failed to start socket server on port 8888.");
        // HOME under a plain file: the received-files folder cannot be made.
        QTest::newRow("folder impossible") << false << QString();
    }
    void serverThatCannotStartShowsAnError()
    {
        QFETCH(bool, portTaken);
        QFETCH(QString, expectedStatus);
        AppFixture app;
        QTcpServer occupant;
        if (portTaken) {
            // The port must be taken before the state is constructed, because its constructor is
            // what starts the server. The occupant lives until the test ends and so keeps the
            // port.
            QVERIFY(occupant.listen(QHostAddress::AnyIPv4, app.config.transferPort));
        } else {
            QFile plain(app.homePath(QStringLiteral("plain")));
            QVERIFY(plain.open(QIODevice::WriteOnly));
            // Opening the file for writing has created it on disk, and no folder can be made
            // beneath a regular file. HOME is changed after the fixture is built and before the
            // state is, so the failure falls on the state's start.
            qputenv("HOME", plain.fileName().toUtf8());
        }
        ReceiveScreenState state(*app.context);
        QCOMPARE(state.view().status, TransferStatus::error);
        QVERIFY(state.phase() == Transfer::RunPhase::Error);
        QVERIFY(!state.isServerRunning());
        QVERIFY(!state.view().message.isEmpty());
        if (!expectedStatus.isEmpty()) {
            QCOMPARE(state.statusText(), expectedStatus);
        } else {
            // The screen shows the cleaned form of the raw message behind a fixed prefix, so the
            // expected text is built with the same cleaning function.
            QCOMPARE(state.statusText(),
                     QStringLiteral("Error: ") +
                         getCleanErrorMessage(AppLanguage::enUS, state.view().message));
        }
    }

    // The dialog's answer goes to the engine; only this screen asks, not the Home screen.
    void requestIsAnsweredThroughTheDialog_data()
    {
        QTest::addColumn<bool>("accept");
        QTest::newRow("accept") << true;
        QTest::newRow("reject") << false;
    }
    // Home and Receive state live on the same context here, and a spy on each shows which of them
    // asked.
    void requestIsAnsweredThroughTheDialog()
    {
        QFETCH(bool, accept);
        AppFixture app;
        HomeScreenState home(*app.context);
        home.start();
        ReceiveScreenState state(*app.context);
        QSignalSpy homeRequests(&home, &HomeScreenState::connectionRequested);
        QSignalSpy requests(&state, &ReceiveScreenState::connectionRequested);
        // Connected after the spies: slots run in the order they were connected, so the request is
        // already recorded when the answer is given.
        answerRequestsWith(state, accept);

        LoopbackSender sender(app);
        const QString source = makeFile(QStringLiteral("photo.jpg"), 300'000, 3);
        QVERIFY(sender.send(source));
        // A refused sender ends with an error and an accepted one with completion, so either event
        // ends the wait and the checks below tell the two apart.
        QTRY_VERIFY(sender.log.has(TransferStatus::completed) ||
                    sender.log.has(TransferStatus::error));
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().first().toString(), sender.engine->getDeviceName());
        QCOMPARE(homeRequests.size(), 0);

        if (accept) {
            QTRY_VERIFY(state.phase() == Transfer::RunPhase::Completed);
            QCOMPARE(state.statusText(), QStringLiteral("File received successfully!"));
            QCOMPARE(state.resultHeading(), QStringLiteral("File Received!"));
            QCOMPARE(state.fileName(), QStringLiteral("photo.jpg"));
            // 300,000 bytes divided by 1024 are 292.97, shown with one decimal as 293.0 KB.
            QCOMPARE(state.fileSizeText(), QStringLiteral("293.0 KB"));
            QCOMPARE(state.view().progress, 1.0);
            // On completion the message holds the full path of the stored file, which is why it
            // can be hashed on the next line and opened in later tests.
            QCOMPARE(state.view().message, app.receivedFolder() + QStringLiteral("/photo.jpg"));
            QCOMPARE(fileHash(state.view().message), fileHash(source));
            QCOMPARE(state.view().batchFiles.size(), 1);
        } else {
            // The user's own refusal is no failure to report.
            QTest::qWait(100);
            QVERIFY(state.phase() != Transfer::RunPhase::Error);
            QVERIFY(state.view().batchFiles.isEmpty());
            QVERIFY(!QFileInfo::exists(app.receivedFolder() + QStringLiteral("/photo.jpg")));
        }
    }

    // A request that ends unanswered takes its dialog along; a late answer changes nothing.
    void requestThatEndsTakesItsDialogAlong()
    {
        // The request is left unanswered on purpose, so no automatic answer is connected here.
        AppFixture app;
        ReceiveScreenState state(*app.context);
        QSignalSpy requests(&state, &ReceiveScreenState::connectionRequested);
        QSignalSpy ended(&state, &ReceiveScreenState::connectionRequestEnded);
        QSignalSpy snacks(&state, &ReceiveScreenState::snackBarRequested);
        QSignalSpy views(&state, &ReceiveScreenState::viewChanged);
        RawPeer peer;
        QVERIFY(peer.connectTo(app.config.transferPort));
        peer.send(buildFirstFlight(QStringLiteral("ann")));
        QTRY_COMPARE(requests.size(), 1);
        // Counted once the request is showing, so that changes made by its arrival are not blamed
        // on its end.
        const qsizetype viewsAsked = views.size();
        // The peer drops the connection while the question is still open. The state must then emit
        // the end of the request once and say why in a snack bar.
        peer.socket.abort();
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(snacks.size(), 1);
        QCOMPARE(snacks[0][0].toString(), QStringLiteral("The connection request expired."));
        state.respondToHandshake(true);
        QTest::qWait(100);
        // Neither the end nor the late answer moved the screen.
        QCOMPARE(views.size(), viewsAsked);
        // The accepting answer came after the request had ended, so it must not start a transfer.
        QVERIFY(state.phase() != Transfer::RunPhase::Transferring);
    }

    // While an accepted transfer's data flows, another sender is answered busy: the status line
    // keeps showing the transfer, not an error of the refused connection.
    void busyAnswerLeavesTheRunningTransfersStatus()
    {
        // Two raw peers share one engine: the first is held after 50,000 of its 200,000 bytes, and
        // the second connects during that pause.
        AppFixture app;
        app.engine->setAlwaysAccept(true);
        EventLog received(*app.engine);
        ReceiveScreenState state(*app.context);
        QStringList statusLines;
        // Collects the status line at each change, so an error that shows briefly and is then
        // overwritten is caught too.
        connect(&state, &ReceiveScreenState::viewChanged, this,
                [&] { statusLines.append(state.statusText()); });
        const QByteArray data(200'000, 'x');
        RawPeer slow;
        QVERIFY(slow.connectTo(app.config.transferPort));
        // The header is the sender's name followed by batch id, file count and file index: here
        // batch s-1, file 1 of 1.
        slow.send(buildFirstFlight(QStringLiteral("slow|B:s-1|C:1|I:1")));
        // One byte of value 1 means the request was accepted; only then does the peer send its
        // descriptor and data.
        QCOMPARE(slow.readBytes(1), QByteArray(1, 1));
        slow.send(buildFileDescriptor(QStringLiteral("slow.bin"), data.size()) +
                  data.first(50'000));
        QTRY_VERIFY(state.phase() == Transfer::RunPhase::Transferring);

        RawPeer other;
        QVERIFY(other.connectTo(app.config.transferPort));
        other.send(buildFirstFlight(QStringLiteral("other|B:o-1|C:1|I:1")));
        // Value 3 is the busy answer. The empty read on the next line shows that nothing follows
        // it and that the engine closes this connection.
        QCOMPARE(other.readBytes(1), QByteArray(1, 3));
        QCOMPARE(other.readUntilClosed(), QByteArray());
        // Gives a wrongly reported error time to reach the status line before the collected lines
        // are checked.
        QTest::qWait(100);
        for (const QString &line : std::as_const(statusLines)) {
            QVERIFY2(!line.startsWith(QStringLiteral("Error")), qPrintable(line));
        }

        // Sends the remaining 150,000 bytes. The byte 1 that follows confirms the whole file, so
        // the refused connection has not disturbed this one.
        slow.send(data.sliced(50'000));
        QCOMPARE(slow.readBytes(1), QByteArray(1, 1));
        QTRY_VERIFY(state.phase() == Transfer::RunPhase::Completed);
        QCOMPARE(state.fileName(), QStringLiteral("slow.bin"));
    }

    // Cancel while a file arrives: the file goes, the result keeps what was stored before it
    // (or the screen waits again when nothing was), and a snack bar says what happened.
    void cancelWhileReceiving_data()
    {
        QTest::addColumn<bool>("oneStoredBefore");
        QTest::newRow("second file of a batch") << true;
        QTest::newRow("only file") << false;
    }
    // Both rows cut a file of 300,000 bytes after 100,000. They differ in whether file 1 of the
    // same batch is already stored, and so in whether cancelling ends on a result or on the
    // waiting screen.
    void cancelWhileReceiving()
    {
        QFETCH(bool, oneStoredBefore);
        AppFixture app;
        ReceiveScreenState state(*app.context);
        answerRequestsWith(state, true);
        QSignalSpy snacks(&state, &ReceiveScreenState::snackBarRequested);
        const QString batch = QStringLiteral("c-1");
        if (oneStoredBefore) {
            LoopbackSender sender(app);
            // File 1 of 2, so the batch stays open after it and the raw peer can go on as its
            // second file.
            QVERIFY(sender.send(makeFile(QStringLiteral("kept.txt"), 1000, 3), 2, batch, 1));
            QTRY_VERIFY(sender.log.has(TransferStatus::completed));
        }
        RawPeer peer;
        QVERIFY(peer.connectTo(app.config.transferPort));
        // The batch id must be the same as in the first send: a new id starts a new result list,
        // and the kept file would no longer be in it.
        peer.send(
            buildFirstFlight(QStringLiteral("pc|B:c-1|C:2|I:%1").arg(oneStoredBefore ? 2 : 1)));
        QCOMPARE(peer.readBytes(1), QByteArray(1, 1));
        peer.send(buildFileDescriptor(QStringLiteral("cut.bin"), 300'000) +
                  QByteArray(100'000, 'c'));
        // The phase alone is not enough: between two files of a batch it stays at Transferring, so
        // it may be reached before cut.bin has begun. The file name shows that the right transfer
        // is about to be cancelled.
        QTRY_VERIFY(state.phase() == Transfer::RunPhase::Transferring &&
                    state.fileName() == QStringLiteral("cut.bin"));
        // Nothing to cancel once the phase is over; here there is.
        state.cancelReceive();
        // The connection closes without the confirming byte, so the sender cannot take the file
        // for delivered.
        QCOMPARE(peer.readUntilClosed(), QByteArray());
        QTRY_COMPARE(snacks.size(), 1);
        QCOMPARE(snacks.first().at(0).toString(),
                 QStringLiteral("Receiving cancelled. The unfinished file was removed."));
        // The second argument marks an error; a cancel asked for by the user is reported without
        // it.
        QCOMPARE(snacks.first().at(1).toBool(), false);
        // Hidden files are listed too, so a leftover part under a dot name would make the
        // comparison fail.
        const QStringList stored = QDir(state.savePath()).entryList(QDir::Files | QDir::Hidden);
        if (oneStoredBefore) {
            // The batch announced two files, yet cancelling ends it on a result with the one that
            // was stored; the heading counts stored files, not announced ones.
            QVERIFY(state.phase() == Transfer::RunPhase::Completed);
            QCOMPARE(recordNames(state.view()), QStringList{QStringLiteral("kept.txt")});
            QCOMPARE(state.fileName(), QStringLiteral("kept.txt"));
            QCOMPARE(state.resultHeading(), QStringLiteral("File Received!"));
            QCOMPARE(stored, QStringList{QStringLiteral("kept.txt")});
        } else {
            QVERIFY(state.phase() == Transfer::RunPhase::Idle);
            QVERIFY(state.view().batchFiles.isEmpty());
            QCOMPARE(stored, QStringList{});
        }
        QVERIFY(!state.statusText().startsWith(QStringLiteral("Error")));
    }

    // With automatic acceptance the transfer passes through the connected state without asking.
    // That status soon gives way to others, so the lines are collected as they change and searched
    // at the end.
    void autoAcceptedRequestShowsNoDialog()
    {
        AppFixture app;
        app.engine->setAlwaysAccept(true);
        ReceiveScreenState state(*app.context);
        QSignalSpy requests(&state, &ReceiveScreenState::connectionRequested);
        QStringList statusLines;
        connect(&state, &ReceiveScreenState::viewChanged, this,
                [&] { statusLines.append(state.statusText()); });
        LoopbackSender sender(app);
        QVERIFY(sender.send(makeFile(QStringLiteral("a.txt"), 10, 1)));
        QTRY_VERIFY(state.phase() == Transfer::RunPhase::Completed);
        QCOMPARE(requests.size(), 0);
        QVERIFY(statusLines.contains(QStringLiteral("Sender connected, establishing stream...")));
    }

    // Follows one batch from its first file to the return to waiting. The list model is watched
    // throughout, since a view relies on row signals that match the model's content.
    void batchOfThreeEndsOnOneResultWithThreeRows()
    {
        AppFixture app;
        EventLog received(*app.engine);
        ReceiveScreenState state(*app.context);
        // The tester checks the model at each signal, and in Fatal mode an inconsistent one aborts
        // the run at the place where it happens.
        QAbstractItemModelTester tester(state.batchFiles(),
                                        QAbstractItemModelTester::FailureReportingMode::Fatal);
        QSignalSpy rowsInserted(state.batchFiles(), &QAbstractItemModel::rowsInserted);
        QSignalSpy rowsRemoved(state.batchFiles(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy resets(state.batchFiles(), &QAbstractItemModel::modelReset);
        answerRequestsWith(state, true);
        LoopbackSender sender(app);
        const QStringList names{QStringLiteral("one.pdf"), QStringLiteral("two.APK"),
                                QStringLiteral("three.txt")};
        QStringList sources;
        for (int i = 0; i < names.size(); ++i) {
            // Sizes of 50,000, 100,000 and 150,000 bytes make the files differ, so the hash checks
            // below would notice swapped rows.
            sources.append(makeFile(names[i], 50'000 * (i + 1), i));
        }

        QVERIFY(sender.send(sources[0], 3, QStringLiteral("77-1"), 1));
        QTRY_COMPARE(state.view().batchFiles.size(), 1);
        // One file is stored but two are still announced, so the phase stays at Transferring and
        // the finished file's progress stays at 1.0.
        QVERIFY(state.phase() == Transfer::RunPhase::Transferring);
        QCOMPARE(state.transferProgress()->progress(), 1.0);
        QCOMPARE(state.statusText(), QStringLiteral("Receiving file... (1/3)"));
        // The receiver may finish before the sender has logged it, so the sender's own completion
        // is awaited before it is given the next file.
        QTRY_VERIFY(sender.log.has(TransferStatus::completed));

        // The list counts from 0 and the protocol from 1: i = 1 sends file 2 and expects two rows,
        // i = 2 sends file 3 and expects three. With file 3 of 3 the phase becomes Completed.
        for (int i = 1; i < 3; ++i) {
            QVERIFY(sender.send(sources[i], 3, QStringLiteral("77-1"), i + 1));
            QTRY_COMPARE(state.view().batchFiles.size(), i + 1);
            QTRY_COMPARE(sender.log.ofStatus(TransferStatus::completed).size(), i + 1);
        }
        QVERIFY(state.phase() == Transfer::RunPhase::Completed);
        QCOMPARE(state.resultHeading(), QStringLiteral("3 Files Received!"));
        QCOMPARE(recordNames(state.view()), names);
        const ReceiveBatchModel &rows = *state.batchFiles();
        QCOMPARE(rows.count(), 3);
        // One row added per file, none taken away or rebuilt.
        QCOMPARE(rowsInserted.size(), 3);
        QCOMPARE(rowsRemoved.size(), 0);
        QCOMPARE(resets.size(), 0);
        for (int i = 0; i < 3; ++i) {
            const QModelIndex row = rows.index(i);
            QCOMPARE(row.data(ReceiveBatchModel::NameRole).toString(), names[i]);
            // Only two.APK is a package, which also shows that the case of the suffix does not
            // matter.
            QCOMPARE(row.data(ReceiveBatchModel::IsPackageRole).toBool(), i == 1);
            // Hashing the file at the row's path shows that the row leads to its own content, not
            // merely that the name is right.
            QCOMPARE(fileHash(row.data(ReceiveBatchModel::PathRole).toString()),
                     fileHash(sources[i]));
        }

        // The engine's last event delivered once more adds no row.
        Q_EMIT app.engine->transferEvents(received.ofStatus(TransferStatus::completed).last());
        QCOMPARE(state.view().batchFiles.size(), 3);

        // An error after the result card (a malformed request) leaves the card as it is.
        RawPeer malformed;
        QVERIFY(malformed.connectTo(app.config.transferPort));
        malformed.send(encodeInt32(0));
        // The error is awaited in the engine's log, because the state should show no sign of it.
        // The pause after it lets the state handle the event before it is checked.
        QTRY_VERIFY(received.has(TransferStatus::error));
        QTest::qWait(50);
        QVERIFY(state.phase() == Transfer::RunPhase::Completed);
        QVERIFY(state.phase() != Transfer::RunPhase::Error);
        QCOMPARE(state.view().batchFiles.size(), 3);

        // Back to waiting, with nothing of the batch kept.
        const QString address = state.selectedIp();
        state.receiveMore();
        QVERIFY(state.phase() == Transfer::RunPhase::Idle);
        QCOMPARE(state.view().status, TransferStatus::serverStarted);
        // Comparing with a fresh view in which only the status is set covers the other compared
        // fields at once, so a value left over from the batch makes this fail.
        ReceiveView waiting;
        waiting.status = TransferStatus::serverStarted;
        QCOMPARE(state.view(), waiting);
        // The address the user sees belongs to the screen, not to the batch, and so survives the
        // return to waiting.
        QCOMPARE(state.selectedIp(), address);
        QVERIFY(state.isServerRunning());
        QCOMPARE(rows.count(), 0);
        // The three rows go in one removal signal, not three.
        QCOMPARE(rowsRemoved.size(), 1);
    }

    // Ten progress events a second reach the progress object only: the page's other bindings
    // and the result list are told when something else changes.
    void progressTicksTellOnlyTheProgressObject()
    {
        // Sending by hand keeps the data flowing slowly enough for separate progress events, which
        // a whole-file send over loopback would not.
        AppFixture app;
        app.engine->setAlwaysAccept(true);
        EventLog received(*app.engine);
        ReceiveScreenState state(*app.context);
        QSignalSpy views(&state, &ReceiveScreenState::viewChanged);
        QSignalSpy ticks(state.transferProgress(), &ReceiveProgress::changed);
        QSignalSpy rows(state.batchFiles(), &QAbstractItemModel::rowsInserted);

        const QByteArray data(300'000, 'x');
        RawPeer peer;
        QVERIFY(peer.connectTo(app.config.transferPort));
        peer.send(buildFirstFlight(QStringLiteral("peer")));
        QCOMPARE(peer.readBytes(1), QByteArray(1, 1));
        peer.send(buildFileDescriptor(QStringLiteral("slow.bin"), data.size()));
        // The descriptor alone starts the phase. The spies are cleared after that, so only the
        // flow of data is counted from here.
        QTRY_VERIFY(state.phase() == Transfer::RunPhase::Transferring);
        views.clear();
        ticks.clear();
        // Slices a little more than 100 ms apart, each worth a progress event.
        for (int i = 0; i < 5; ++i) {
            // Five slices make 250,000 of 300,000 bytes. The last 50,000 are held back so that
            // completion cannot fall into the counted stretch.
            peer.send(data.sliced(i * 50'000, 50'000));
            QTest::qWait(120);
        }
        QTRY_VERIFY(received.ofStatus(TransferStatus::transferring).size() >= 5);
        // Both counts are saved before the last slice is sent, since completion changes the view
        // itself.
        const qsizetype viewsWhileFlowing = views.size();
        const qsizetype ticksWhileFlowing = ticks.size();
        // The log has been counting since before the spies were cleared, so its five events need
        // not all be among the ticks; four leave room for that.
        QVERIFY2(ticksWhileFlowing >= 4, qPrintable(QString::number(ticksWhileFlowing)));
        // Only the end of the text is fixed: the received amount depends on timing, while the
        // total of 300,000 bytes reads 293.0 KB.
        QVERIFY(
            state.transferProgress()->bytesOfTotalText().endsWith(QStringLiteral(" of 293.0 KB")));
        peer.send(data.sliced(250'000));
        QTRY_VERIFY(state.phase() == Transfer::RunPhase::Completed);

        // Nothing while the data flowed, then the end.
        QCOMPARE(viewsWhileFlowing, 0);
        // The whole end of the transfer is told in a single view change, with one row inserted.
        QCOMPARE(views.size(), 1);
        QCOMPARE(rows.size(), 1);
    }

    // Files sent without a batch id add to the same result list; a file with a new id begins a new
    // list, even when its batch holds one file.
    void unbatchedTransfersAccumulateUntilANewBatch()
    {
        AppFixture app;
        ReceiveScreenState state(*app.context);
        answerRequestsWith(state, true);
        LoopbackSender sender(app);
        const auto sendAndWait = [&](const QString &name, int batchCount, const QString &batchId,
                                     int index) {
            // From the second call on, the phase is already Completed from the previous file.
            // Waiting for one more completion in the sender's log ties the wait to this file.
            const int before = sender.log.ofStatus(TransferStatus::completed).size();
            QVERIFY(sender.send(makeFile(name, 1000, 9), batchCount, batchId, index));
            QTRY_COMPARE(sender.log.ofStatus(TransferStatus::completed).size(), before + 1);
            QTRY_VERIFY(state.phase() == Transfer::RunPhase::Completed);
        };
        sendAndWait(QStringLiteral("first.txt"), 1, {}, 1);
        sendAndWait(QStringLiteral("second.txt"), 1, {}, 1);
        QCOMPARE(recordNames(state.view()),
                 (QStringList{QStringLiteral("first.txt"), QStringLiteral("second.txt")}));
        QCOMPARE(state.resultHeading(), QStringLiteral("2 Files Received!"));

        // The two earlier names leave the result list here and the heading goes back to the
        // singular; the count restarts with the batch.
        sendAndWait(QStringLiteral("third.txt"), 1, QStringLiteral("new-batch"), 1);
        QCOMPARE(recordNames(state.view()), QStringList{QStringLiteral("third.txt")});
        QCOMPARE(state.resultHeading(), QStringLiteral("File Received!"));
    }

    // The page goes while data flows: the transfer completes and the Home list shows the file.
    void closingTheScreenDoesNotStopTheTransfer()
    {
        AppFixture app;
        HomeScreenState home(*app.context);
        home.start();
        // Home's first listing must be over, so that a later wait on the loading flag concerns the
        // listing asked for at the end.
        QTRY_VERIFY(!home.isLoadingFiles());
        // Held by pointer so that the screen can be destroyed in the middle of the transfer while
        // the fixture and Home live on.
        auto state = std::make_unique<ReceiveScreenState>(*app.context);
        answerRequestsWith(*state, true);

        const QByteArray data(200'000, 'x');
        RawPeer peer;
        QVERIFY(peer.connectTo(app.config.transferPort));
        peer.send(buildFirstFlight(QStringLiteral("peer")));
        QCOMPARE(peer.readBytes(1), QByteArray(1, 1));
        peer.send(buildFileDescriptor(QStringLiteral("movie.mkv"), data.size()) +
                  data.first(50'000));
        QTRY_VERIFY(state->phase() == Transfer::RunPhase::Transferring);
        QCOMPARE(state->fileName(), QStringLiteral("movie.mkv"));

        // The accepted transfer belongs to the engine, so it goes on without the state that
        // answered it. The state's destructor clears the open mark, which the next line checks.
        state.reset();
        QVERIFY(!app.context->receiveScreenOpen());
        // Attached after the screen has gone, so it counts only requests to open it again; the
        // remaining 150,000 bytes then bring one.
        QSignalSpy reopened(&home, &HomeScreenState::receiveScreenRequested);
        peer.send(data.sliced(50'000));
        QCOMPARE(peer.readBytes(1), QByteArray(1, 1));
        const QString stored = app.receivedFolder() + QStringLiteral("/movie.mkv");
        // Data still flowed, so the Home screen asked for a Receive screen again.
        QTRY_COMPARE(reopened.size(), 1);
        // Home lists the file once that screen closes (the page reads its list then).
        QTRY_VERIFY(QFileInfo::exists(stored));
        // No page is opened in answer to Home's request, so the test clears the open mark itself,
        // as a closing page would, before it asks for the list.
        app.context->setReceiveScreenOpen(false);
        home.loadReceivedFiles();
        QTRY_VERIFY(!home.isLoadingFiles() && !home.receivedFileEntries().isEmpty());
        QCOMPARE(home.receivedFileEntries().first().path, stored);
        QCOMPARE(QFileInfo(stored).size(), data.size());
    }

    // Opening goes through the desktop's opener; a failure is a red snack bar.
    void openingFiles_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("takesPath");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("expectedSnack");
        const QList<std::pair<QString, bool>> actions{{QStringLiteral("openReceivedFile"), false},
                                                      {QStringLiteral("installApp"), false},
                                                      {QStringLiteral("openFile"), true},
                                                      {QStringLiteral("installFile"), true}};
        for (const auto &[action, takesPath] : actions) {
            QTest::addRow("%s succeeds", qPrintable(action))
                << action << takesPath << 0 << QString();
            // The placeholder in the text stays open here, as the path is known only after the
            // transfer; the test fills it in when it compares.
            QTest::addRow("%s fails", qPrintable(action))
                << action << takesPath << 4
                << QStringLiteral("Cannot open file: there are some errors when open %1");
        }
    }
    // The opener is a small script that records its argument in a file and ends with the row's
    // exit code. That shows both which path was opened and how a failure is reported.
    void openingFiles()
    {
        QFETCH(QString, action);
        QFETCH(bool, takesPath);
        QFETCH(int, exitCode);
        QFETCH(QString, expectedSnack);
        const QString opened = files().filePath(QStringLiteral("opened.txt"));
        const QString opener = files().filePath(QStringLiteral("opener.sh"));
        {
            // The block closes the script before it is run: its buffered text is then on disk, and
            // a file still open for writing may be refused for execution.
            QFile script(opener);
            QVERIFY(script.open(QIODevice::WriteOnly));
            // Written whole, then moved into place, so that the test never reads it half-made.
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.new'\n"
                                        "mv '%1.new' '%1'\nexit %2\n")
                             .arg(opened)
                             .arg(exitCode)
                             .toUtf8());
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        // The variable is set only while the fixture is built, which is when the command is picked
        // up. It is removed at once so that later fixtures do not inherit this opener.
        qputenv("SKIMLANE_OPEN_COMMAND", opener.toUtf8());
        AppFixture app;
        qunsetenv("SKIMLANE_OPEN_COMMAND");
        app.engine->setAlwaysAccept(true);
        ReceiveScreenState state(*app.context);
        QSignalSpy snacks(&state, &ReceiveScreenState::snackBarRequested);
        LoopbackSender sender(app);
        QVERIFY(sender.send(makeFile(QStringLiteral("game.Apk"), 100, 5)));
        QTRY_VERIFY(state.phase() == Transfer::RunPhase::Completed);
        // The mixed-case suffix of game.Apk still counts as a package, which suits the install
        // actions too.
        QVERIFY(state.isPackage());
        const QString path = state.view().message;

        // Methods are called by name, so the rows can share this code. invokeMethod answers false
        // when no invokable method has that name and those arguments, so the check also covers
        // what the page can reach.
        if (takesPath) {
            // The forms of the batch list take the row's path; an empty one does nothing.
            QVERIFY(QMetaObject::invokeMethod(&state, qPrintable(action), Qt::DirectConnection,
                                              Q_ARG(QString, QString())));
            QVERIFY(QMetaObject::invokeMethod(&state, qPrintable(action), Qt::DirectConnection,
                                              Q_ARG(QString, path)));
        } else {
            QVERIFY(QMetaObject::invokeMethod(&state, qPrintable(action), Qt::DirectConnection));
        }
        QTRY_VERIFY(QFileInfo::exists(opened));
        QFile log(opened);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()), path);
        if (expectedSnack.isEmpty()) {
            // The script moves its file into place before it exits, so the file can be seen before
            // the exit code is. The pause gives an unwanted snack bar time to appear.
            QTest::qWait(100);
            QCOMPARE(snacks.size(), 0);
        } else {
            QTRY_COMPARE(snacks.size(), 1);
            QCOMPARE(snacks.first().at(0).toString(), expectedSnack.arg(path));
            // Here the second argument is true: the snack bar is shown as an error. The result
            // card stays, as the phase check below confirms.
            QCOMPARE(snacks.first().at(1).toBool(), true);
        }
        QVERIFY(state.phase() == Transfer::RunPhase::Completed);
    }

    // The result card names the folder the file went to, and "Open Folder" opens that one, even
    // after another folder was chosen for the files to come.
    void resultShowsAndOpensTheFolderTheFileWentTo()
    {
        const QString opened = files().filePath(QStringLiteral("opened.txt"));
        const QString opener = files().filePath(QStringLiteral("opener.sh"));
        {
            QFile script(opener);
            QVERIFY(script.open(QIODevice::WriteOnly));
            script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > '%1.new'\n"
                                        "mv '%1.new' '%1'\n")
                             .arg(opened)
                             .toUtf8());
            script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
        }
        qputenv("SKIMLANE_OPEN_COMMAND", opener.toUtf8());
        AppFixture app;
        qunsetenv("SKIMLANE_OPEN_COMMAND");
        const QString chosen = files().filePath(QStringLiteral("chosen"));
        QVERIFY(QDir().mkpath(chosen));
        // The preference must be stored before the state is constructed, since the state takes its
        // folder from there at the start.
        Preferences::open(app.settingsFile)->setValue(Preferences::receivedFilesFolder, chosen);
        app.engine->setAlwaysAccept(true);
        ReceiveScreenState state(*app.context);
        QCOMPARE(state.receivedFolder(), chosen);
        // Read through the property as well, because that is the way a QML binding gets it.
        QCOMPARE(state.property("receivedFolder").toString(), chosen);
        QSignalSpy snacks(&state, &ReceiveScreenState::snackBarRequested);
        LoopbackSender sender(app);
        QVERIFY(sender.send(makeFile(QStringLiteral("notes.txt"), 1000, 9)));
        QTRY_VERIFY(state.phase() == Transfer::RunPhase::Completed);
        QCOMPARE(state.view().message, chosen + QStringLiteral("/notes.txt"));

        const QString later = files().filePath(QStringLiteral("later"));
        QVERIFY(QDir().mkpath(later));
        // The engine now stores elsewhere, but the finished result must keep naming the folder its
        // file is in.
        app.engine->setSaveDirectory(later);
        QCOMPARE(state.property("receivedFolder").toString(), chosen);
        state.openReceivedFolder();
        QTRY_VERIFY(QFileInfo::exists(opened));
        QFile log(opened);
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(log.readAll()), chosen);
        QTest::qWait(100);
        QCOMPARE(snacks.size(), 0);
    }

    // As on the Home screen: a chosen folder that went is said at once, never made again, the
    // server runs anyway, and a request waits in the question until a usable folder is chosen.
    void missingChosenFolderAsksForAnother()
    {
        AppFixture app;
        // Only the path is composed here; the folder is never made, which stands for one that was
        // deleted after it had been chosen.
        const QString chosen = files().filePath(QStringLiteral("gone"));
        Preferences::open(app.settingsFile)->setValue(Preferences::receivedFilesFolder, chosen);
        ReceiveScreenState state(*app.context);
        // Error here does not mean that the server is down, unlike with a taken port: it runs, so
        // that a sender can still reach the question.
        QCOMPARE(state.phase(), Transfer::RunPhase::Error);
        QVERIFY2(state.statusText().contains(chosen), qPrintable(state.statusText()));
        QVERIFY(app.engine->isServerRunning());
        QVERIFY(!QFileInfo::exists(chosen));

        QSignalSpy requests(&state, &ReceiveScreenState::connectionRequested);
        LoopbackSender sender(app);
        QVERIFY(sender.send(makeFile(QStringLiteral("late.txt"), 500, 3)));
        QTRY_COMPARE(requests.size(), 1);
        QVERIFY(!state.request()->folderProblem().isEmpty());
        // Accepting is refused while the folder problem stands, and the request stays open, so it
        // can still be answered after a usable folder is chosen.
        QVERIFY(!state.request()->answer(true));
        // Changing to the default folder clears the problem but does not accept; the answer two
        // lines on does that.
        state.request()->useDefaultFolder();
        QVERIFY(state.request()->folderProblem().isEmpty());
        state.respondToHandshake(true);
        QTRY_VERIFY(state.phase() == Transfer::RunPhase::Completed);
        QCOMPARE(state.view().message, defaultReceivedFolder() + QStringLiteral("/late.txt"));
        // Checked again after the transfer, as storing the file is another moment at which the
        // missing folder could have been made.
        QVERIFY(!QFileInfo::exists(chosen));
    }
};

// Creates a core application without a GUI: the state needs an event loop for sockets and signals
// but no window, so the tests run without a display.
QTEST_GUILESS_MAIN(TestReceiveScreenState)
#include "tst_receive_screen_state.moc"
