/*
 * Drives the receive view with hand-made transfer events and compares what it ends up showing. The
 * event tests fold a list of events through applyReceiveEvent into one ReceiveView, then look at
 * the last returned effect, the status, the progress and the paths of the listed files. The text
 * tests take a view's state and compare the sentence receiveStatusText makes of it.
 * applyReceiveEvent changes the view in place, so the order of events in a row is part of what is
 * tested. Views are local to a test function, so nothing carries over from row to row.
 */
#include "receive_view.h"

#include <QTest>

// addColumn and QFETCH handle cells by their metatype, so the enum has to be declared to that
// system before it can stand in a column.
Q_DECLARE_METATYPE(ReceiveEventEffect)

namespace {

// An event of an accepted connection (request 1 unless told otherwise).
TransferEvent received(TransferStatus status, const QString &name = {}, qint64 size = 0,
                       const QString &message = {}, const BatchInfo &batch = {},
                       double progress = 0.0, quint64 request = 1)
{
    // Without a batch argument the three batch fields take BatchInfo's defaults, which the rows
    // below treat as an unbatched transfer.
    TransferEvent event;
    event.request = RequestId(request);
    // This flag separates these events from those of stranger(): the rows expect the view to pass
    // over unaccepted events, whether they connect or fail.
    event.accepted = true;
    event.status = status;
    event.direction = TransferDirection::receive;
    event.fileName = name;
    event.fileSize = size;
    event.message = message;
    event.batchId = batch.batchId;
    event.batchCount = batch.batchCount;
    event.currentIndex = batch.currentIndex;
    event.progress = progress;
    return event;
}

// A completed event carries the stored file's path in its message field. The size is fixed at 10,
// so two stored files differ by name and path alone, which the duplicate rows rely on.
TransferEvent stored(const QString &name, const QString &path, const BatchInfo &batch = {},
                     quint64 request = 1)
{
    return received(TransferStatus::completed, name, 10, path, batch, 1.0, request);
}

// An event of a connection whose request was not (or not yet) accepted.
TransferEvent stranger(TransferStatus status, const QString &message, const BatchInfo &batch = {})
{
    // Accepted events here use requests 1 to 3, so number 9 can't be mistaken for the running
    // transfer.
    TransferEvent event = received(status, QStringLiteral("stranger"), 0, message, batch, 0.0, 9);
    event.accepted = false;
    return event;
}

} // namespace

class TestReceiveView : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eventsInOrder_data()
    {
        // A streamed cell must have exactly its column's type, or Qt Test stops the run.
        // QList{...} deduces QList<TransferEvent>, and progress is written 0.0 or 1.0 so that it
        // is a double.
        QTest::addColumn<QList<TransferEvent>>("events");
        QTest::addColumn<ReceiveEventEffect>("lastEffect");
        QTest::addColumn<TransferStatus>("status");
        QTest::addColumn<double>("progress");
        QTest::addColumn<QStringList>("recordPaths");

        using S = TransferStatus;
        using E = ReceiveEventEffect;
        // Places in the batch count from 1, so x3, whose index equals its count, is the last file.
        const BatchInfo x1{QStringLiteral("x"), 3, 1};
        const BatchInfo x2{QStringLiteral("x"), 3, 2};
        const BatchInfo x3{QStringLiteral("x"), 3, 3};
        TransferEvent sent = stored(QStringLiteral("a"), QStringLiteral("/r/a"));
        // In every other respect this is a completed file that would add a row, so the direction
        // alone has to make the view ignore it.
        sent.direction = TransferDirection::send;

        QTest::newRow("send events are not ours")
            << QList{sent} << E::ignored << S::idle << 0.0 << QStringList{};
        QTest::newRow("a request leaves the view alone")
            << QList{stranger(S::connecting, QStringLiteral("CONNECT_REQUEST"), x1)} << E::ignored
            << S::idle << 0.0 << QStringList{};
        QTest::newRow("a refused request's error never shows")
            << QList{stranger(S::error, QStringLiteral("error_unexpected_eof"))} << E::ignored
            << S::idle << 0.0 << QStringList{};
        // A stranger asks (and is answered busy) between and during the files of a real batch.
        const BatchInfo strangers{QStringLiteral("other"), 99, 1};
        // Each file comes under its own request, 1, 2 and 3, so it is the batch id x that holds
        // the rows together. The final event is file 3 of 3, hence completed at 1.0 with three
        // paths.
        QTest::newRow("a stranger in the middle of a batch changes nothing")
            << QList{stored(QStringLiteral("a"), QStringLiteral("/r/a"), x1, 1),
                     stranger(S::connecting, {}, strangers),
                     stranger(S::connecting, QStringLiteral("CONNECT_REQUEST_BUSY"), strangers),
                     received(S::transferring, QStringLiteral("b"), 10, {}, x2, 0.5, 2),
                     stranger(S::connecting, {}, strangers),
                     stranger(S::error, QStringLiteral("Exception: Connection request handshake "
                                                       "status: 3"),
                              strangers),
                     stored(QStringLiteral("b"), QStringLiteral("/r/b"), x2, 2),
                     stranger(S::connecting, {}, strangers),
                     stored(QStringLiteral("c"), QStringLiteral("/r/c"), x3, 3)}
            << E::applied << S::completed << 1.0
            << QStringList{QStringLiteral("/r/a"), QStringLiteral("/r/b"), QStringLiteral("/r/c")};
        QTest::newRow("an automatic acceptance shows as connecting")
            << QList{received(S::connecting, QStringLiteral("pc"), 0,
                              QStringLiteral("AUTO_ACCEPTED"))}
            << E::applied << S::connecting << 0.0 << QStringList{};
        // Both events belong to request 1. Once its result is shown, a late connection error must
        // not turn the success into a failure.
        QTest::newRow("an error after the result is ignored")
            << QList{stored(QStringLiteral("a"), QStringLiteral("/r/a")),
                     received(S::error, {}, 0, QStringLiteral("error_unexpected_eof"))}
            << E::ignored << S::completed << 1.0 << QStringList{QStringLiteral("/r/a")};
        // An error is not a final state: the connecting event replaces it and reports that it was
        // applied.
        QTest::newRow("an error is left by the next event")
            << QList{received(S::error, {}, 0, QStringLiteral("boom")), received(S::connecting)}
            << E::applied << S::connecting << 0.0 << QStringList{};
        // The second event still counts as applied; it is the list that stays at one row, because
        // /r/a is already in it.
        QTest::newRow("a repeated completion adds no row")
            << QList{stored(QStringLiteral("a"), QStringLiteral("/r/a")),
                     stored(QStringLiteral("a"), QStringLiteral("/r/a"))}
            << E::applied << S::completed << 1.0 << QStringList{QStringLiteral("/r/a")};
        // Name a and size 10 are enough to match when no path is known. The expected list holds
        // one empty string, meaning one row with an empty path, which is not the same as an empty
        // list.
        QTest::newRow("without paths, name and size match")
            << QList{stored(QStringLiteral("a"), {}), stored(QStringLiteral("a"), {})} << E::applied
            << S::completed << 1.0 << QStringList{QString()};
        // One missing path is enough to fall back to name and size. The first record stays as it
        // was: its empty path is not filled in from the second event.
        QTest::newRow("a path matches an earlier record without one by name and size")
            << QList{stored(QStringLiteral("a"), {}), stored(QStringLiteral("a"), QStringLiteral("/r/a"))}
            << E::applied << S::completed << 1.0 << QStringList{QString()};
        // The same fallback with the sides swapped; the known path is not overwritten by the empty
        // one.
        QTest::newRow("no path matches an earlier record with one by name and size")
            << QList{stored(QStringLiteral("a"), QStringLiteral("/r/a")), stored(QStringLiteral("a"), {})}
            << E::applied << S::completed << 1.0 << QStringList{QStringLiteral("/r/a")};
        // When both paths are known they decide alone, so the names a and b don't make a second
        // row.
        QTest::newRow("same path, other name: one row")
            << QList{stored(QStringLiteral("a"), QStringLiteral("/r/a")),
                     stored(QStringLiteral("b"), QStringLiteral("/r/a"))}
            << E::applied << S::completed << 1.0 << QStringList{QStringLiteral("/r/a")};
        // The batch id changes from x to y, so the list restarts and /r/a has to be added again.
        // Were the rows cleared but the path still remembered as listed, the result would be an
        // empty list.
        QTest::newRow("a new batch forgets the old one's paths")
            << QList{stored(QStringLiteral("a"), QStringLiteral("/r/a"), x1),
                     stored(QStringLiteral("a"), QStringLiteral("/r/a"), {QStringLiteral("y")})}
            << E::applied << S::completed << 1.0 << QStringList{QStringLiteral("/r/a")};
        // The counterpart of one path under two names: equal name and size must not merge files
        // whose known paths differ.
        QTest::newRow("same name, other path: two rows")
            << QList{stored(QStringLiteral("a"), QStringLiteral("/r/a")),
                     stored(QStringLiteral("a"), QStringLiteral("/r/a (1)"))}
            << E::applied << S::completed << 1.0
            << QStringList{QStringLiteral("/r/a"), QStringLiteral("/r/a (1)")};
        // File 1 of 3 is done but the batch is not, so the status stays transferring while the
        // progress goes from 0.5 to 1.0 and the file is already listed.
        QTest::newRow("a file before the batch's last keeps the ring at 100 %")
            << QList{received(S::transferring, QStringLiteral("a"), 10, {}, x1, 0.5),
                     stored(QStringLiteral("a"), QStringLiteral("/r/a"), x1)}
            << E::applied << S::transferring << 1.0 << QStringList{QStringLiteral("/r/a")};
        // The acceptance of file 2 comes under request 2 but with batch id x. Ignoring it keeps
        // the status from falling back to connecting, and the progress to 0.0, between two files.
        QTest::newRow("the batch's next file goes on transferring")
            << QList{received(S::transferring, QStringLiteral("a"), 10, {}, x1, 0.5),
                     stored(QStringLiteral("a"), QStringLiteral("/r/a"), x1),
                     received(S::connecting, QStringLiteral("pc"), 0,
                              QStringLiteral("AUTO_ACCEPTED"), x2, 0.0, 2)}
            << E::ignored << S::transferring << 1.0 << QStringList{QStringLiteral("/r/a")};
        // The same sequence as the row before, except that the id y makes the acceptance the start
        // of something new: connecting, 0.0 and an empty list.
        QTest::newRow("another batch's acceptance shows as connecting")
            << QList{received(S::transferring, QStringLiteral("a"), 10, {}, x1, 0.5),
                     stored(QStringLiteral("a"), QStringLiteral("/r/a"), x1),
                     received(S::connecting, QStringLiteral("pc"), 0,
                              QStringLiteral("AUTO_ACCEPTED"), {QStringLiteral("y"), 2, 1}, 0.0, 2)}
            << E::applied << S::connecting << 0.0 << QStringList{};
        QTest::newRow("the batch's last file shows the result")
            << QList{stored(QStringLiteral("a"), QStringLiteral("/r/a"), x1),
                     stored(QStringLiteral("b"), QStringLiteral("/r/b"), x2),
                     stored(QStringLiteral("c"), QStringLiteral("/r/c"), x3)}
            << E::applied << S::completed << 1.0
            << QStringList{QStringLiteral("/r/a"), QStringLiteral("/r/b"), QStringLiteral("/r/c")};
        QTest::newRow("a new batch starts the list afresh")
            << QList{stored(QStringLiteral("a"), QStringLiteral("/r/a"), x1),
                     stored(QStringLiteral("z"), QStringLiteral("/r/z"), {QStringLiteral("y")})}
            << E::applied << S::completed << 1.0 << QStringList{QStringLiteral("/r/z")};
        QTest::newRow("a request that ends leaves the view alone")
            << QList{received(S::transferring, QStringLiteral("a"), 10, {}, x1, 0.5),
                     stranger(S::connecting, QStringLiteral("CONNECT_REQUEST_ENDED"))}
            << E::ignored << S::transferring << 0.5 << QStringList{};
        // Both events name batch x1, so the batch can't tell them apart. It is the request, 2
        // against 1, that shows the error is not the running transfer's.
        QTest::newRow("another connection's error leaves a flowing transfer alone")
            << QList{received(S::transferring, QStringLiteral("a"), 10, {}, x1, 0.5),
                     received(S::error, {}, 0, QStringLiteral("error_unexpected_eof"), x1, 0.0,
                              2)}
            << E::ignored << S::transferring << 0.5 << QStringList{};
        // Here request 1 itself fails, so the status turns to error and the progress drops from
        // 0.5 to 0.0.
        QTest::newRow("the flowing transfer's own error shows")
            << QList{received(S::transferring, QStringLiteral("a"), 10, {}, x2, 0.5),
                     received(S::error, {}, 0, QStringLiteral("error_unexpected_eof"), x2)}
            << E::applied << S::error << 0.0 << QStringList{};
        // The unbatched transfer of b does not clear the list that batch x left, so /r/a is still
        // there after the error.
        QTest::newRow("an unbatched flowing transfer's own error shows")
            << QList{stored(QStringLiteral("a"), QStringLiteral("/r/a"), x3),
                     received(S::transferring, QStringLiteral("b"), 10, {}, {}, 0.5),
                     received(S::error, {}, 0, QStringLiteral("error_unexpected_eof"))}
            << E::applied << S::error << 0.0 << QStringList{QStringLiteral("/r/a")};
        QTest::newRow("unbatched transfers accumulate")
            << QList{stored(QStringLiteral("a"), QStringLiteral("/r/a")),
                     stored(QStringLiteral("b"), QStringLiteral("/r/b"))}
            << E::applied << S::completed << 1.0
            << QStringList{QStringLiteral("/r/a"), QStringLiteral("/r/b")};
    }
    // The effect is overwritten on each turn, so only the last one is compared; the earlier events
    // are checked through the state they leave behind.
    void eventsInOrder()
    {
        QFETCH(QList<TransferEvent>, events);
        QFETCH(ReceiveEventEffect, lastEffect);
        QFETCH(TransferStatus, status);
        QFETCH(double, progress);
        QFETCH(QStringList, recordPaths);
        ReceiveView view;
        ReceiveEventEffect effect = ReceiveEventEffect::ignored;
        for (const TransferEvent &event : events) {
            effect = applyReceiveEvent(view, event);
        }
        QCOMPARE(effect, lastEffect);
        QCOMPARE(view.status, status);
        QCOMPARE(view.progress, progress);
        // Comparing the paths in list order checks the number, the order and the identity of the
        // rows at once.
        QStringList paths;
        for (const ReceivedRecord &record : view.batchFiles) {
            paths.append(record.path);
        }
        QCOMPARE(paths, recordPaths);
    }

    // In these rows the device name matters to the waiting text, the place in the batch to the
    // transferring text and the message to the error text; elsewhere those cells are filler.
    void statusLine_data()
    {
        QTest::addColumn<TransferStatus>("status");
        QTest::addColumn<int>("currentIndex");
        QTest::addColumn<int>("batchCount");
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("text");
        using S = TransferStatus;
        const QString none;
        QTest::newRow("idle") << S::idle << 1 << 1 << none << none
                              << QStringLiteral("Initializing server...");
        QTest::newRow("server stopped") << S::serverStopped << 1 << 1 << none << none
                                        << QStringLiteral("Initializing server...");
        QTest::newRow("waiting, named") << S::serverStarted << 1 << 1 << QStringLiteral("box")
                                        << none << QStringLiteral("Discoverable as 'box'...");
        QTest::newRow("waiting, unnamed") << S::serverStarted << 1 << 1 << none << none
                                          << QStringLiteral("Waiting for sender...");
        QTest::newRow("connecting") << S::connecting << 1 << 1 << none << none
                                    << QStringLiteral("Sender connected, establishing stream...");
        QTest::newRow("one file") << S::transferring << 1 << 1 << none << none
                                  << QStringLiteral("Receiving file...");
        // A count above 1 adds the place, here (2/5); the row before, 1 of 1, has no counter.
        QTest::newRow("file two of five") << S::transferring << 2 << 5 << none << none
                                          << QStringLiteral("Receiving file... (2/5)");
        QTest::newRow("completed") << S::completed << 1 << 1 << none << none
                                   << QStringLiteral("File received successfully!");
        QTest::newRow("error, passed through")
            << S::error << 1 << 1 << none << QStringLiteral("Exception: odd")
            << QStringLiteral("Error: Exception: odd");
        // This message is recognised and replaced rather than quoted, unlike the one in the row
        // before.
        QTest::newRow("stalled sender, in the receiver's words")
            << S::error << 1 << 1 << none
            << QStringLiteral("Exception: Connection timed out: no data for 60 seconds")
            << QStringLiteral("Error: The sender stopped sending, so the transfer was ended. "
                              "Ask the sender to try again.");
        // The real line feed in the message comes out as the four characters \x0A, so the status
        // stays on one line.
        QTest::newRow("error text shown, not obeyed")
            << S::error << 1 << 1 << none << QStringLiteral("Exception: bad\nname")
            << QStringLiteral("Error: Exception: bad\\x0Aname");
    }
    // A sender that stopped sending is waited for visibly, at the place it stopped; the next
    // data takes the notice away.
    void aStalledSenderIsWaitedFor()
    {
        ReceiveView view;
        const auto progress = [](double value, const QString &message = {}) {
            return received(TransferStatus::transferring, QStringLiteral("video.mkv"), 1000,
                            message, {}, value);
        };
        QCOMPARE(applyReceiveEvent(view, progress(0.3)), ReceiveEventEffect::applied);
        QCOMPARE(receiveStatusText(AppLanguage::enUS, view, {}), QStringLiteral("Receiving file..."));
        // The next event changes view in place, so a copy is needed as the "before" side of the
        // comparison below.
        const ReceiveView moving = view;
        QCOMPARE(applyReceiveEvent(view, progress(0.3, transferStalledMessage)),
                 ReceiveEventEffect::applied);
        // The progress is 0.3 in both views, yet this must not pass for a mere progress move, or a
        // caller that refreshes just the progress would miss the new text.
        QVERIFY(!onlyProgressMoved(moving, view));
        QCOMPARE(view.progress, 0.3);
        QCOMPARE(receiveStatusText(AppLanguage::enUS, view, {}),
                 QStringLiteral("Waiting for the sender…"));
        // The language is chosen when the text is made, so the same view gives the German sentence
        // without another event.
        QCOMPARE(receiveStatusText(AppLanguage::de, view, {}),
                 QStringLiteral("Warten auf den Absender…"));
        applyReceiveEvent(view, progress(0.4));
        QVERIFY(!view.waiting);
        QCOMPARE(receiveStatusText(AppLanguage::enUS, view, {}), QStringLiteral("Receiving file..."));
    }

    // The fields are set directly, with no events, which tests the wording apart from the event
    // rules.
    void statusLine()
    {
        QFETCH(TransferStatus, status);
        QFETCH(int, currentIndex);
        QFETCH(int, batchCount);
        QFETCH(QString, deviceName);
        QFETCH(QString, message);
        QFETCH(QString, text);
        ReceiveView view;
        view.status = status;
        view.currentIndex = currentIndex;
        view.batchCount = batchCount;
        view.message = message;
        QCOMPARE(receiveStatusText(AppLanguage::enUS, view, deviceName), text);
    }

    // The ending .apk decides, in either case: a.apk.txt ends in .txt, and the bare word apk has
    // no dot before it.
    void packageNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("isPackage");
        QTest::newRow("lower") << QStringLiteral("game.apk") << true;
        QTest::newRow("upper") << QStringLiteral("GAME.APK") << true;
        QTest::newRow("no dot") << QStringLiteral("apk") << false;
        QTest::newRow("inside") << QStringLiteral("a.apk.txt") << false;
    }
    void packageNames()
    {
        QFETCH(QString, name);
        QFETCH(bool, isPackage);
        QCOMPARE(isPackageFileName(name), isPackage);
    }
};

// Runs on a QCoreApplication, so no display is needed. The .moc include has to follow because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestReceiveView)
#include "tst_receive_view.moc"
