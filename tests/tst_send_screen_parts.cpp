/*
 * Table-driven checks of the device list, the send batch, the delivery plans and the status line.
 * Most rows carry short step strings, which the two apply overloads turn into model calls; listed
 * and shownRows then flatten the resulting state to strings, so a row's outcome can be compared in
 * one go. Order within a row matters: a file has to be added before a mark can find it, and an
 * undo puts back what the latest removal left in the Removal the test holds. A
 * QAbstractItemModelTester watches the models while the step lists run, so a wrong change signal
 * fails a row even when the final strings match.
 */
#include "device_list_model.h"
#include "send_batch.h"
#include "send_batch_model.h"
#include "send_status_text.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace {

// One step on the device list: "+ip name" heard (auto-selecting), "=ip name" heard in manual
// mode, "-ip name" lost, "*ip" toggled, "?" listening again after a pause, "!" the pause's
// stale entries dropped, "all" select/deselect all.
void apply(DeviceListModel &list, const QString &step)
{
    const QStringList parts = step.mid(1).split(' ');
    switch (step.at(0).toLatin1()) {
    case '+':
        list.heard(parts[0], parts.value(1), true);
        break;
    case '=':
        list.heard(parts[0], parts.value(1), false);
        break;
    case '-':
        list.lost(parts[0], parts.value(1));
        break;
    case '*':
        list.toggle(parts[0]);
        break;
    case '?':
        list.startConfirming();
        break;
    case '!':
        list.dropUnconfirmed();
        break;
    // "all" lands here through its first letter, and so does any other letter without a case
    // above, so a new kind of step needs its own case.
    default:
        list.toggleAll();
    }
}

// Keeps the list's own order, because several rows check where a device ends up, not just whether
// it is there.
QStringList listed(const DeviceListModel &list)
{
    QStringList entries;
    for (const DeviceListModel::Device &device : list.devices()) {
        entries.append(device.ip + ' ' + device.name);
    }
    return entries;
}

// Name equals path and the folder fields stay at their defaults, so two calls with one argument
// give equal files, which the duplicate check relies on.
SendFile file(const QString &path)
{
    return {path, path, 1};
}

// "[parent:]name=size": a file chosen by itself, or with a "/" in name a file of the folder
// named by name's first part inside parent ("h" unless given), as a folder's walk gives it.
SendFile batchFile(const QString &spec)
{
    // "k:P/x=2" is cut into entry "k:P/x", parent "/k", name "P/x" and size 2. The file's path
    // becomes "/k/P/x" and its folder "/k/P".
    const QString entry = spec.section('=', 0, 0);
    const QString parent = '/' + (entry.contains(':') ? entry.section(':', 0, 0) : "h");
    const QString name = entry.section(':', -1);
    // A spec without "=" ends up with size 0. Marking a file builds its spec that way and uses
    // nothing but the path.
    const qint64 size = spec.section('=', 1).toLongLong();
    if (!name.contains('/')) {
        return {parent + '/' + name, name, size};
    }
    // The last field is the folder's full path, which is what differs between "/h/P" and "/k/P"
    // when two folders share a name.
    return {parent + '/' + name, name, size, name, parent + '/' + name.section('/', 0, 0)};
}

// A name's position is the number of its mark: apply casts the index to a FileMark and shownRows
// casts back, so this order must follow the enum.
const QStringList markNames{"waiting", "sending", "sent", "failed"};

// One step on the batch: "+spec spec…" added, "spec=mark" marked, "-row" removed, "undo" the
// last removal put back, "clear".
void apply(SendBatchModel &batch, SendBatchModel::Removal &removal, const QString &step)
{
    if (step.startsWith('+')) {
        QList<SendFile> chosen;
        for (const QString &spec : step.mid(1).split(' ')) {
            // Files added by a step have size 1, whatever size the row's first column gave the
            // same file. That shows whether a file chosen twice keeps its first size.
            chosen.append(batchFile(spec + "=1"));
        }
        batch.add(chosen);
    } else if (step.startsWith('-')) {
        // The caller holds the removal, and the next "-row" or "clear" overwrites it, so "undo"
        // reaches back one removal.
        removal = batch.removeAt(step.mid(1).toInt());
    } else if (step == "undo") {
        batch.restore(removal);
    } else if (step == "clear") {
        removal = batch.clear();
    } else {
        // The size part is cut off first, since here the text after "=" is a mark. The parent
        // prefix still counts, so "k:P/x=sent" would mark the file under "/k" and not its namesake
        // under "/h".
        const QString path = batchFile(step.section('=', 0, 0)).path;
        const auto mark = Transfer::FileMark(markNames.indexOf(step.section('=', 1)));
        // Marks are set by id, so the path has to be looked up first. A path that is no longer in
        // the batch matches nothing and setMark isn't called.
        for (const SendBatchModel::Row &row : batch.rows()) {
            for (const SendBatchModel::File &each : row.files) {
                if (each.file.path == path) {
                    batch.setMark(each.id, mark);
                }
            }
        }
    }
}

// Each row as a screen reader hears it: "name count size mark sent failed".
QStringList shownRows(const SendBatchModel &batch)
{
    QStringList rows;
    // Reads through the roles and not through rows(), so the text is checked as a view would
    // receive it, with the size already formatted.
    for (int row = 0; row < batch.rowCount(); ++row) {
        const QModelIndex at = batch.index(row);
        rows.append(QStringList{
            at.data(SendBatchModel::NameRole).toString(),
            QString::number(at.data(SendBatchModel::FileCountRole).toInt()),
            at.data(SendBatchModel::SizeRole).toString(),
            markNames.value(int(at.data(SendBatchModel::MarkRole).value<Transfer::FileMark>())),
            QString::number(at.data(SendBatchModel::SentCountRole).toInt()),
            QString::number(at.data(SendBatchModel::FailedCountRole).toInt()),
        }.join(' '));
    }
    return rows;
}

} // namespace

// Lets the struct be stored in a QVariant, which the "figures" column needs. It has to stand at
// global scope and before the first use in addColumn.
Q_DECLARE_METATYPE(SendStatusFigures)

class TestSendScreenParts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deviceList_data()
    {
        // The column names are the link to deviceList, which looks them up as strings, and the
        // values streamed into a row must follow this order and these types.
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("selected");

        QTest::newRow("a lone device is selected")
            << QStringList{"+1.1.1.1 a", "+1.1.1.1 a"} << QStringList{"1.1.1.1 a"}
            << QStringList{"1.1.1.1"};
        // A forged device heard first must not stay chosen once another is listed.
        QTest::newRow("with two listed none is chosen by itself")
            << QStringList{"+1.1.1.1 a", "+2.2.2.2 b", "+1.1.1.1 a"}
            << QStringList{"1.1.1.1 a", "2.2.2.2 b"} << QStringList{};
        // The first announcement selects the device, the first toggle takes that back and the
        // second makes it the user's choice. It therefore survives the second device, unlike the
        // automatic selection in the row above.
        QTest::newRow("the user's own choice stays when more are heard")
            << QStringList{"+1.1.1.1 a", "*1.1.1.1", "*1.1.1.1", "+2.2.2.2 b"}
            << QStringList{"1.1.1.1 a", "2.2.2.2 b"} << QStringList{"1.1.1.1"};
        QTest::newRow("manual mode selects nothing")
            << QStringList{"=1.1.1.1 a"} << QStringList{"1.1.1.1 a"} << QStringList{};
        QTest::newRow("a known address keeps its place, takes the new name")
            << QStringList{"+1.1.1.1 a", "+2.2.2.2 b", "+1.1.1.1 z"}
            << QStringList{"1.1.1.1 z", "2.2.2.2 b"} << QStringList{};
        QTest::newRow("a lost device takes only its own row and choice")
            << QStringList{"+1.1.1.1 a", "+2.2.2.2 a", "+3.3.3.3 c", "*2.2.2.2", "*1.1.1.1",
                           "-1.1.1.1 a"}
            << QStringList{"2.2.2.2 a", "3.3.3.3 c"} << QStringList{"2.2.2.2"};
        QTest::newRow("a lookalike's loss leaves the real device")
            << QStringList{"=1.1.1.1 studio", "=2.2.2.2 studio", "-2.2.2.2 studio"}
            << QStringList{"1.1.1.1 studio"} << QStringList{};
        // A loss has to match the address and its current name. The row was renamed to "new", so a
        // late loss of "old" must not remove it.
        QTest::newRow("an older name's loss leaves the address's row")
            << QStringList{"=1.1.1.1 old", "=1.1.1.1 new", "-1.1.1.1 old"}
            << QStringList{"1.1.1.1 new"} << QStringList{};
        QTest::newRow("heard again goes to the end")
            << QStringList{"+1.1.1.1 a", "+2.2.2.2 b", "-1.1.1.1 a", "+1.1.1.1 a"}
            << QStringList{"2.2.2.2 b", "1.1.1.1 a"} << QStringList{};
        // Deselecting isn't remembered as a decision: the device is still alone in the list, so
        // its next announcement selects it again.
        QTest::newRow("deselect all with one device, then the next announcement selects")
            << QStringList{"+1.1.1.1 a", "all", "+1.1.1.1 a"} << QStringList{"1.1.1.1 a"}
            << QStringList{"1.1.1.1"};
        QTest::newRow("select all makes the selection exactly the list")
            << QStringList{"+1.1.1.1 a", "+2.2.2.2 b", "+3.3.3.3 c", "*9.9.9.9", "all"}
            << QStringList{"1.1.1.1 a", "2.2.2.2 b", "3.3.3.3 c"}
            << QStringList{"1.1.1.1", "2.2.2.2", "3.3.3.3"};
        QTest::newRow("toggle twice") << QStringList{"=1.1.1.1 a", "*1.1.1.1", "*1.1.1.1"}
                                      << QStringList{"1.1.1.1 a"} << QStringList{};
        QTest::newRow("after a pause, who was not heard again leaves, the chosen stay chosen")
            << QStringList{"+1.1.1.1 a", "=2.2.2.2 b", "=3.3.3.3 c", "*3.3.3.3",
                           "?",          "=3.3.3.3 c", "=4.4.4.4 d", "!"}
            << QStringList{"3.3.3.3 c", "4.4.4.4 d"} << QStringList{"3.3.3.3"};
        QTest::newRow("dropping twice drops nothing more")
            << QStringList{"+1.1.1.1 a", "?", "!", "=2.2.2.2 b", "!"} << QStringList{"2.2.2.2 b"}
            << QStringList{};
    }
    void deviceList()
    {
        QFETCH(QStringList, steps);
        DeviceListModel list;
        // Has to exist before the first step to see the signals of each change. Declared after the
        // list, it is also destroyed before it.
        const QAbstractItemModelTester tester(
            &list, QAbstractItemModelTester::FailureReportingMode::QtTest);
        for (const QString &step : steps) {
            apply(list, step);
        }
        QTEST(listed(list), "devices");
        QTEST(list.selected(), "selected");
    }

    void nameOfAnUnlistedAddressIsTheAddress()
    {
        DeviceListModel list;
        list.heard("1.1.1.1", "studio", true);
        QCOMPARE(list.nameFor("1.1.1.1"), QStringLiteral("studio"));
        QCOMPARE(list.nameFor("5.5.5.5"), QStringLiteral("5.5.5.5"));
    }

    // An announcement repeated every second changes nothing; a new name or a toggle touches one
    // row; a newcomer is one inserted row. The page then keeps every other delegate.
    void deviceChangesTouchOnlyTheirRow()
    {
        DeviceListModel list;
        list.heard("1.1.1.1", "a", false);
        list.heard("2.2.2.2", "b", false);
        // The spies start after the two devices are in, so their counts hold nothing from the
        // setup.
        QSignalSpy changed(&list, &QAbstractItemModel::dataChanged);
        QSignalSpy inserted(&list, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&list, &QAbstractItemModel::modelReset);
        // heard returns false when the announcement brought nothing new.
        QVERIFY(!list.heard("2.2.2.2", "b", false));
        QCOMPARE(changed.count(), 0);
        list.heard("2.2.2.2", "bee", false);
        list.toggle("2.2.2.2");
        QCOMPARE(changed.count(), 2);
        // The first two arguments of dataChanged are the top left and bottom right index. Both at
        // row 1 means the first device was left alone.
        for (const QList<QVariant> &signal : changed) {
            QCOMPARE(signal.at(0).toModelIndex().row(), 1);
            QCOMPARE(signal.at(1).toModelIndex().row(), 1);
        }
        list.heard("3.3.3.3", "c", false);
        QCOMPARE(inserted.count(), 1);
        // Argument 1 of rowsInserted is the first new row: with two devices listed, the third goes
        // in at 2.
        QCOMPARE(inserted.first().at(1).toInt(), 2);
        QCOMPARE(reset.count(), 0);
    }

    // A peer's name is shown escaped; its address stays what it is.
    void deviceNamesAreShownEscaped()
    {
        DeviceListModel list;
        list.heard("1.1.1.1", QStringLiteral("<b>pc</b>\u202Eexe\n"), false);
        // The direction override and the line break become visible text, while the angle brackets
        // stay as they are. nameFor still returns the name as it was heard.
        const QModelIndex row = list.index(0);
        QCOMPARE(row.data(DeviceListModel::NameRole).toString(),
                 QStringLiteral("<b>pc</b>\\u202Eexe\\x0A"));
        QCOMPARE(row.data(DeviceListModel::IpRole).toString(), QStringLiteral("1.1.1.1"));
        QCOMPARE(list.nameFor("1.1.1.1"), QStringLiteral("<b>pc</b>\u202Eexe\n"));
    }

    void batchKeepsOrderWithoutDuplicatesAndIdsSurvive()
    {
        SendBatchModel batch;
        const QAbstractItemModelTester tester(
            &batch, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(batch.add({file("a"), file("b")}), 2);
        // add returns how many files were really taken: "a" is already there and the second "c"
        // repeats the first, so four given files count as two.
        QCOMPARE(batch.add({file("c"), file("a"), file("c"), file("d")}), 2);
        QCOMPARE(batch.files(), (QList<SendFile>{file("a"), file("b"), file("c"), file("d")}));
        // Taken before anything is removed: ids[0] to ids[3] belong to a, b, c and d for the rest
        // of the test, whatever rows they move to.
        const QList<quint64> ids = batch.ids();
        QCOMPARE(QSet<quint64>(ids.cbegin(), ids.cend()).size(), 4);

        QSignalSpy changed(&batch, &QAbstractItemModel::dataChanged);
        // Removing b moves c from row 2 to row 1, so the mark set through ids[2] must be signalled
        // at row 1.
        batch.removeAt(1);
        batch.setMark(ids[2], Transfer::FileMark::Failed);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 1);
        QCOMPARE(batch.markOf(ids[2]), Transfer::FileMark::Failed);
        // A file that left the batch takes no mark, and no other file takes it instead.
        batch.setMark(ids[1], Transfer::FileMark::Sent);
        QCOMPARE(changed.count(), 1);
        QVERIFY(!batch.hasMark(Transfer::FileMark::Sent));
        batch.clear();
        batch.setMark(ids[3], Transfer::FileMark::Sent);
        QVERIFY(batch.isEmpty());
        // Ids are never given twice, so a late event cannot find a newcomer.
        batch.add({file("a")});
        // The same path is added again and still gets a new id.
        QVERIFY(!ids.contains(batch.ids().first()));
    }

    // A chosen folder is one row of its files: its count and size, and a mark summed from
    // theirs; removing the row takes all its files out, Undo puts them back with their marks.
    void folderRowsSumTheirFiles_data()
    {
        QTest::addColumn<QString>("added");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("files");
        // P's two files add up to 10 + 20 = 30, and the one in the subfolder "in" belongs to P's
        // row too.
        QTest::newRow("a folder is one row beside the files")
            << "a=5 P/x=10 P/in/y=20 b=7" << QStringList{}
            << QStringList{"a 1 5.0 B waiting 0 0", "P 2 30.0 B waiting 0 0", "b 1 7.0 B waiting 0 0"}
            << QStringList{"a", "P/x", "P/in/y", "b"};
        // P/x is already there and keeps its 10 bytes, P/y adds 1, hence 11. P/y joins P's row
        // instead of starting a second one.
        QTest::newRow("the folder chosen again adds its new files to its row")
            << "P/x=10" << QStringList{"+P/x P/y b"}
            << QStringList{"P 2 11.0 B waiting 0 0", "b 1 1.0 B waiting 0 0"}
            << QStringList{"P/x", "P/y", "b"};
        QTest::newRow("two folders of one name stay apart")
            << "P/x=1 k:P/x=2" << QStringList{}
            << QStringList{"P 1 1.0 B waiting 0 0", "P 1 2.0 B waiting 0 0"}
            << QStringList{"P/x", "P/x"};
        // One file being sent decides the row's mark over a sent and a waiting one.
        QTest::newRow("one file sending: sending")
            << "P/x=1 P/y=1 P/z=1" << QStringList{"P/x=sent", "P/y=sending"}
            << QStringList{"P 3 3.0 B sending 1 0"} << QStringList{"P/x", "P/y", "P/z"};
        // P/z is still waiting, yet the failure decides the row's mark.
        QTest::newRow("one failed, one sent: failed, and how many of each")
            << "P/x=1 P/y=1 P/z=1" << QStringList{"P/x=sent", "P/y=failed"}
            << QStringList{"P 3 3.0 B failed 1 1"} << QStringList{"P/x", "P/y", "P/z"};
        QTest::newRow("part sent, the rest waiting: waiting")
            << "P/x=1 P/y=1" << QStringList{"P/x=sent"} << QStringList{"P 2 2.0 B waiting 1 0"}
            << QStringList{"P/x", "P/y"};
        QTest::newRow("all sent: sent")
            << "P/x=1 P/y=1" << QStringList{"P/x=sent", "P/y=sent"}
            << QStringList{"P 2 2.0 B sent 2 0"} << QStringList{"P/x", "P/y"};
        // A new mark replaces the old one, so P/x leaves the failed count when it enters the sent
        // count.
        QTest::newRow("a failed file sent again: sent")
            << "P/x=1 P/y=1" << QStringList{"P/x=failed", "P/x=sent", "P/y=sent"}
            << QStringList{"P 2 2.0 B sent 2 0"} << QStringList{"P/x", "P/y"};
        // The mark for P/x comes after its row is gone and must change neither of the remaining
        // rows.
        QTest::newRow("removing the row removes all its files")
            << "a=1 P/x=1 P/y=1 b=1" << QStringList{"-1", "P/x=sent"}
            << QStringList{"a 1 1.0 B waiting 0 0", "b 1 1.0 B waiting 0 0"}
            << QStringList{"a", "b"};
        // The row returns to index 1, between a and b, with one file sent and one failed, as
        // before the removal.
        QTest::newRow("undo puts the row back at its place with its marks")
            << "a=1 P/x=1 P/y=1 b=1" << QStringList{"P/x=sent", "P/y=failed", "-1", "undo"}
            << QStringList{"a 1 1.0 B waiting 0 0", "P 2 2.0 B failed 1 1", "b 1 1.0 B waiting 0 0"}
            << QStringList{"a", "P/x", "P/y", "b"};
        QTest::newRow("undo after clear all")
            << "P/x=1 Q/y=1" << QStringList{"P/x=sent", "clear", "undo"}
            << QStringList{"P 1 1.0 B sent 1 0", "Q 1 1.0 B waiting 0 0"}
            << QStringList{"P/x", "Q/y"};
    }
    void folderRowsSumTheirFiles()
    {
        QFETCH(QString, added);
        QFETCH(QStringList, steps);
        SendBatchModel batch;
        const QAbstractItemModelTester tester(
            &batch, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QList<SendFile> chosen;
        for (const QString &spec : added.split(' ')) {
            chosen.append(batchFile(spec));
        }
        batch.add(chosen);
        SendBatchModel::Removal removal;
        for (const QString &step : steps) {
            apply(batch, removal, step);
        }
        QTEST(shownRows(batch), "rows");
        QStringList names;
        qint64 bytes = 0;
        // Adds up names and sizes from files() independently, so that count, ids and totalBytes
        // are checked against the same list after each row's steps. count is the number of files,
        // not of rows.
        for (const SendFile &each : batch.files()) {
            names.append(each.name);
            bytes += each.size;
        }
        QTEST(names, "files");
        QCOMPARE(batch.count(), names.size());
        QCOMPARE(batch.ids().size(), names.size());
        QCOMPARE(batch.totalBytes(), bytes);
    }

    void deliveries_data()
    {
        // Stored entries use file ids from 1, plans use positions in the batch from 0: "x:2" in a
        // plan is the third file, id 3.
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<QString>("plans");
        QTest::addColumn<int>("missing");
        // Files are ids 1, 2, 3; "x:1" means x stored file 1.
        QTest::newRow("nothing stored: everything to everyone")
            << QStringList{} << QStringList{"x", "y"} << "x:0,1,2 y:0,1,2" << 3;
        // x lacks one file and y lacks two, yet missing is 2 and not 3: a file lacking at both
        // receivers counts once.
        QTest::newRow("each gets what it lacks")
            << QStringList{"x:1", "x:2", "y:1"} << QStringList{"x", "y"} << "x:2 y:1,2" << 2;
        // A receiver that has everything keeps an empty plan, so the plans still line up with the
        // targets by index.
        QTest::newRow("all stored everywhere: nothing left")
            << QStringList{"x:1", "x:2", "x:3"} << QStringList{"x"} << "x:" << 0;
        QTest::newRow("a newly chosen receiver gets the whole batch")
            << QStringList{"x:1", "x:2", "x:3"} << QStringList{"x", "z"} << "x: z:0,1,2" << 3;
    }
    void deliveries()
    {
        QFETCH(QStringList, stored);
        QFETCH(QStringList, targets);
        SendDeliveries deliveries;
        for (const QString &each : stored) {
            deliveries.record(each.section(':', 0, 0), each.section(':', 1).toULongLong());
        }
        const QList<quint64> files{1, 2, 3};
        QStringList plans;
        const QList<QList<int>> planned = deliveries.plans(targets, files);
        for (int receiver = 0; receiver < targets.size(); ++receiver) {
            QStringList positions;
            for (const int position : planned[receiver]) {
                positions.append(QString::number(position));
            }
            plans.append(targets[receiver] + ':' + positions.join(','));
        }
        QTEST(plans.join(' '), "plans");
        QTEST(deliveries.missing(targets, files), "missing");
    }

    void statusText_data()
    {
        // The figures start with state, file count, file index, receiver index, receiver count,
        // receiver name and error text. Both indexes count from 0 and are shown from 1: file index
        // 1 of 3 reads "File 2/3".
        QTest::addColumn<SendStatusFigures>("figures");
        QTest::addColumn<QString>("text");
        using S = TransferStatus;
        QTest::newRow("idle") << SendStatusFigures{S::idle, 3, 0, 0, 0, {}, {}} << "Ready to Send";
        QTest::newRow("connecting") << SendStatusFigures{S::connecting, 3, 1, 0, 1, "pc", {}}
                                    << "Connecting to Receiver (File 2/3)...";
        QTest::newRow("sending to one")
            << SendStatusFigures{S::transferring, 3, 2, 0, 1, "pc", {}} << "Sending File 3/3...";
        // The "[2/2] studio:" prefix appears once there is more than one receiver; receiver index
        // 1 is shown as 2.
        QTest::newRow("sending to two")
            << SendStatusFigures{S::transferring, 3, 0, 1, 2, "studio", {}}
            << "[2/2] studio: Sending File 1/3...";
        QTest::newRow("completed has no prefix")
            << SendStatusFigures{S::completed, 4, 3, 1, 2, "studio", {}}
            << "All 4 Files Sent Successfully!";
        // The eighth figure says that the run goes on. With it, a completed state still reads as
        // sending, not as the final success.
        QTest::newRow("one file done, run going on")
            << SendStatusFigures{S::completed, 4, 0, 1, 2, "studio", {}, true}
            << "[2/2] studio: Sending File 1/4...";
        // A known error is replaced by a friendlier sentence, and the receiver prefix is left out
        // even with two receivers.
        QTest::newRow("error, cleaned")
            << SendStatusFigures{S::error,
                                 2,
                                 0,
                                 1,
                                 2,
                                 "studio",
                                 "Exception: Target device is busy "
                                 "connected to another device."}
            << "Error: Sorry, the target device is busy with another connection.";
        QTest::newRow("a receiver waited for")
            << SendStatusFigures{S::transferring, 3, 1, 0, 1, "pc", {}, true, 0, "pc"}
            << "Waiting for the receiver…";
        // The last two figures are the index and name of the receiver waited for. They win over
        // the current receiver, so the text says studio at 2/2 and not pc at 1/2.
        QTest::newRow("the one of two that is waited for is named")
            << SendStatusFigures{S::transferring, 3, 1, 0, 2, "pc", {}, true, 1, "studio"}
            << "[2/2] studio: Waiting for the receiver…";
        // A receiver is still named as waited for, but the error state takes precedence.
        QTest::newRow("an error says its own")
            << SendStatusFigures{S::error, 2, 0, 0, 1, "pc", "Transfer canceled", true, 0, "pc"}
            << "Error: Transfer canceled";
        QTest::newRow("error, own text")
            << SendStatusFigures{S::error, 2, 0, 0, 1, "pc", "Transfer canceled"}
            << "Error: Transfer canceled";
    }
    void statusText()
    {
        QFETCH(SendStatusFigures, figures);
        // The language is fixed because the expected texts are the English ones.
        QTEST(sendStatusText(AppLanguage::enUS, figures), "text");
    }
};

QTEST_GUILESS_MAIN(TestSendScreenParts)
#include "tst_send_screen_parts.moc"
