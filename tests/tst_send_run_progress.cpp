/*
 * Checks the sums, the time left and the status line of a run's progress with no engine, network
 * or clock. Each test table holds scripts of steps; replay() feeds one script into a fresh
 * SendRunProgress, and the test compares one or two of its figures or texts with the row's
 * expected values. The sizes list describes one batch, and the run's total is that batch once per
 * receiver, which the expected fractions rest on. Receivers and files are named by their position,
 * counted from 0, while the texts count them from 1.
 */
#include "send_run_progress.h"

#include <QTest>

#include <limits>

namespace {

// One thing that happens in a run: a receiver's task starts a file (status idle), or an event
// of that file arrives.
struct Step {
    int receiver = 0;
    int file = 0;
    TransferStatus status = TransferStatus::idle;
    double progress = 0.0;
    double speed = 0.0;
};

// Leaves progress and speed at their defaults, which replay() does not read for a start.
Step start(int receiver, int file)
{
    return {receiver, file, TransferStatus::idle};
}
// Do not pass idle here: replay() would take the step for a start and drop its progress and speed.
Step report(int receiver, int file, TransferStatus status, double progress = 0.0,
            double speed = 0.0)
{
    return {receiver, file, status, progress, speed};
}

// Applies the steps in list order and returns the state after the last one, so a row checks where
// a script ends, not the states it went through. The position of a name in receivers is the index
// that the steps use.
SendRunProgress replay(const QList<qint64> &sizes, const QStringList &receivers,
                       const QList<Step> &steps)
{
    SendRunProgress run(sizes, receivers);
    for (const Step &step : steps) {
        if (step.status == TransferStatus::idle) {
            run.startFile(step.receiver, step.file);
        } else {
            // An error carries the raw text with its "Exception: " prefix; the last row of
            // progressLine expects it reworded for the user. Other statuses carry no message.
            run.apply(step.receiver, step.file,
                      {.status = step.status,
                       .progress = step.progress,
                       .speed = step.speed,
                       .message =
                           step.status == TransferStatus::error
                               ? QStringLiteral("Exception: Connection request was rejected by the "
                                                "target device.")
                               : QString()});
        }
    }
    return run;
}

constexpr auto transferring = TransferStatus::transferring;
constexpr auto completed = TransferStatus::completed;
constexpr auto failed = TransferStatus::error;

} // namespace

// The macro specialises a Qt template, so it has to stand at global scope, after the anonymous
// namespace has closed.
Q_DECLARE_METATYPE(QList<Step>)

class TestSendRunProgress : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The receiver comes first, then the file, both unpadded and counted from 0.
    void transferKeyJoinsBothIndexes()
    {
        QCOMPARE(SendRunProgress::transferKey(0, 0), QStringLiteral("0:0"));
        QCOMPARE(SendRunProgress::transferKey(1, 12), QStringLiteral("1:12"));
    }

    void bytesAddUpOverReceivers_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<int>("receivers");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<qint64>("sent");
        QTest::addColumn<double>("progress");
        // One batch is 400 bytes, so a run to two receivers totals 800 and a run to one totals
        // 400.
        const QList<qint64> sizes{100, 300};
        QTest::newRow("nothing yet") << sizes << 2 << QList<Step>{} << qint64(0) << 0.0;
        // Half of the 100-byte file is 50 bytes, and 50 / 800 = 0.0625.
        QTest::newRow("half of one file")
            << sizes << 2 << QList<Step>{report(0, 0, transferring, 0.5)} << qint64(50) << 0.0625;
        QTest::newRow("completed counts the whole file")
            << sizes << 2 << QList<Step>{report(0, 0, completed, 1.0)} << qint64(100) << 0.125;
        // 100 + 50 + 150 = 300 bytes, and 300 / 800 = 0.375. The same file counts once for each
        // receiver.
        QTest::newRow("receivers and files add up")
            << sizes << 2
            << QList<Step>{report(0, 0, completed, 1.0), report(1, 0, transferring, 0.5),
                           report(0, 1, transferring, 0.5)}
            << qint64(300) << 0.375;
        // Progress is a level, not an increment: 0.6 of 300 is 180 bytes, where adding both
        // reports would give 240.
        QTest::newRow("later progress replaces earlier")
            << sizes << 1
            << QList<Step>{report(0, 1, transferring, 0.2), report(0, 1, transferring, 0.6)}
            << qint64(180) << 0.45;
        // The 150 bytes already counted for the second file are taken back; the first file's 100
        // remain.
        QTest::newRow("an error counts that file no more")
            << sizes << 2
            << QList<Step>{report(0, 0, completed, 1.0), report(0, 1, transferring, 0.5),
                           report(0, 1, failed)}
            << qint64(100) << 0.125;
        QTest::newRow("a new start counts from 0")
            << sizes << 1 << QList<Step>{report(0, 0, transferring, 0.5), start(0, 0)} << qint64(0)
            << 0.0;
        // Half of 3 bytes is 1.5, cut to 1. The fraction is then taken from the cut count, so it
        // is 1/3 and not 0.5.
        QTest::newRow("fractions of a byte are cut")
            << QList<qint64>{3} << 1 << QList<Step>{report(0, 0, transferring, 0.5)} << qint64(1)
            << 1.0 / 3.0;
        // The run total is 0 here, so the fraction must come out as 0 and not as the result of 0 /
        // 0.
        QTest::newRow("empty files stay at 0")
            << QList<qint64>{0, 0} << 1
            << QList<Step>{report(0, 0, completed, 1.0), report(0, 1, completed, 1.0)} << qint64(0)
            << 0.0;
        QTest::newRow("all done") << sizes << 2
                                  << QList<Step>{report(0, 0, completed, 1.0),
                                                 report(0, 1, completed, 1.0),
                                                 report(1, 0, completed, 1.0),
                                                 report(1, 1, completed, 1.0)}
                                  << qint64(800) << 1.0;
        // Half of 5 GiB is 5 << 29 bytes, a quarter of the 10 GiB total. A 32-bit count anywhere
        // on the way would overflow.
        QTest::newRow("beyond 4 GiB")
            << QList<qint64>{5LL << 30} << 2 << QList<Step>{report(1, 0, transferring, 0.5)}
            << qint64(5LL << 29) << 0.25;
    }
    void bytesAddUpOverReceivers()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, receivers);
        QFETCH(QList<Step>, steps);
        QStringList names;
        for (int i = 0; i < receivers; ++i) {
            names << QStringLiteral("10.0.0.%1").arg(i + 2);
        }
        const SendRunProgress run = replay(sizes, names, steps);
        QCOMPARE(run.runTotal(), run.batchBytes() * receivers);
        QTEST(run.sentBytes(), "sent");
        // For doubles this comparison allows for rounding, so 1/3 and 0.45 need not match to the
        // last bit.
        QTEST(run.progress(), "progress");
    }

    void timeLeft_data()
    {
        QTest::addColumn<QList<qint64>>("sizes");
        QTest::addColumn<int>("receivers");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("text");
        QTest::newRow("45 seconds")
            << QList<qint64>{4500} << 1 << QList<Step>{report(0, 0, transferring, 0.0, 100)}
            << "45s remaining";
        QTest::newRow("125 seconds")
            << QList<qint64>{12500} << 1 << QList<Step>{report(0, 0, transferring, 0.0, 100)}
            << "2m 5s remaining";
        QTest::newRow("half done")
            << QList<qint64>{10000} << 1 << QList<Step>{report(0, 0, transferring, 0.5, 1000)}
            << "5s remaining";
        QTest::newRow("rounded to whole seconds")
            << QList<qint64>{1000} << 1 << QList<Step>{report(0, 0, transferring, 0.0, 300)}
            << "3s remaining";
        // 1000 of the run's 2000 bytes are left, at the 100 B/s of the latest report: 10 s. The
        // completed step reported speed 0 and must not blank the text.
        QTest::newRow("over all receivers at the last speed")
            << QList<qint64>{1000} << 2
            << QList<Step>{report(0, 0, completed, 1.0), report(1, 0, transferring, 0.0, 100)}
            << "10s remaining";
        QTest::newRow("speed 0") << QList<qint64>{1000} << 1
                                 << QList<Step>{report(0, 0, transferring, 0.5, 0)} << "";
        // After the start 1000 bytes are left, which at the earlier 10 B/s would be 100 s, yet no
        // time is shown while connecting.
        QTest::newRow("connecting")
            << QList<qint64>{1000} << 1
            << QList<Step>{report(0, 0, transferring, 0.5, 10), start(0, 0)} << "";
        // The second file's 1000 bytes are still to go, but the latest report is a completion, so
        // no estimate is given until bytes flow again.
        QTest::newRow("completed") << QList<qint64>{1000, 1000} << 1
                                   << QList<Step>{report(0, 0, completed, 1.0, 10)} << "";
        QTest::newRow("empty batch")
            << QList<qint64>{0} << 1 << QList<Step>{report(0, 0, transferring, 0.0, 100)} << "";
        // Whole minutes and seconds whatever the size, rounded once.
        QTest::newRow("over a million minutes")
            << QList<qint64>{74'074'074'000} << 1
            << QList<Step>{report(0, 0, transferring, 0.0, 1000)} << "1234567m 54s remaining";
        // 2^51 bytes at 3 B/s is 750599937895082.67 s, rounded up to a last digit of 3, which
        // gives the 3s after the whole minutes.
        QTest::newRow("years at a trickle")
            << QList<qint64>{qint64(1) << 50} << 2
            << QList<Step>{report(0, 0, transferring, 0.0, 3)} << "12509998964918m 3s remaining";
        // Rounding comes before the split into minutes: 119.6 becomes 120, then 2 and 0. Splitting
        // first would leave 59.6 s to round up to 60.
        QTest::newRow("119.6 s is 2m 0s, not 1m 60s")
            << QList<qint64>{1196} << 1 << QList<Step>{report(0, 0, transferring, 0.0, 10)}
            << "2m 0s remaining";
        QTest::newRow("59.6 s is 1m 0s, not 60s")
            << QList<qint64>{596} << 1 << QList<Step>{report(0, 0, transferring, 0.0, 10)}
            << "1m 0s remaining";
        QTest::newRow("59.4 s") << QList<qint64>{594} << 1
                                << QList<Step>{report(0, 0, transferring, 0.0, 10)}
                                << "59s remaining";
        // 2^62 / 1e-300 is beyond the range of a double and gives infinity. The expected text
        // amounts to 9007199254740992 s, which is 2^53, so the estimate is capped there before it
        // becomes an integer.
        QTest::newRow("a speed too small to divide by")
            << QList<qint64>{qint64(1) << 62} << 1
            << QList<Step>{report(0, 0, transferring, 0.0, 1e-300)}
            << "150119987579016m 32s remaining";
        // Comparisons with NaN are false, so a guard written as "speed <= 0" would let it through.
        QTest::newRow("speed not a number")
            << QList<qint64>{1000} << 1
            << QList<Step>{report(0, 0, transferring, 0.0,
                                  std::numeric_limits<double>::quiet_NaN())}
            << "";
    }
    void timeLeft()
    {
        QFETCH(QList<qint64>, sizes);
        QFETCH(int, receivers);
        QFETCH(QList<Step>, steps);
        QStringList names;
        for (int i = 0; i < receivers; ++i) {
            names << QStringLiteral("10.0.0.%1").arg(i + 2);
        }
        QTEST(replay(sizes, names, steps).etaText(AppLanguage::enUS), "text");
    }

    void progressLine_data()
    {
        QTest::addColumn<QStringList>("receivers");
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QString>("line");
        // A single receiver gets no "[1/1]" prefix and no name.
        QTest::newRow("connecting to the only receiver")
            << QStringList{"10.0.0.2"} << QList<Step>{start(0, 0)}
            << "Connecting to Receiver (File 1/2)... 0.0%  0 B / 3.9 KB  0 B/s";
        // 1000 of 4000 bytes is 25%. 1000 is below 1024 and so stays in bytes.
        QTest::newRow("after a file completed")
            << QStringList{"10.0.0.2"} << QList<Step>{report(0, 0, completed, 1.0)}
            << "Sending File 1/2... 25.0%  1000.0 B / 3.9 KB  0 B/s";
        // The run has 1000 + 1200 = 2200 of 8000 bytes, 27.5%. The byte figures are scaled to one
        // batch: 2200 / 2 = 1100 bytes, shown as 1.1 KB of 3.9 KB. The 5800 bytes left at 1000 B/s
        // take 5.8 s, shown as 6s.
        QTest::newRow("the receiver that reported last")
            << QStringList{"10.0.0.2", "studio"}
            << QList<Step>{report(0, 0, completed, 1.0), report(1, 1, transferring, 0.4, 1000)}
            << "[2/2] studio: Sending File 2/2... 27.5%  1.1 KB / 3.9 KB  1000.0 B/s  "
               "6s remaining";
        // The line turns to the receiver that started last, but the sums (1200 / 8000 = 15%) and
        // the speed still come from the other one. The time left is dropped while connecting.
        QTest::newRow("another receiver connecting")
            << QStringList{"10.0.0.2", "studio"}
            << QList<Step>{report(1, 1, transferring, 0.4, 1000), start(0, 1)}
            << "[1/2] 10.0.0.2: Connecting to Receiver (File 2/2)... 15.0%  600.0 B / 3.9 KB  "
               "1000.0 B/s";
        // The failed file adds nothing: 1000 / 8000 = 12.5%, and 500 bytes per batch.
        QTest::newRow("an error in place of the position")
            << QStringList{"10.0.0.2", "studio"}
            << QList<Step>{report(0, 0, completed, 1.0), report(1, 0, failed)}
            << "[2/2] studio: Error: The connection request was rejected by the target device. "
               "12.5%  500.0 B / 3.9 KB  0 B/s";
    }
    void progressLine()
    {
        QFETCH(QStringList, receivers);
        QFETCH(QList<Step>, steps);
        // The batch is the same for each row: 4000 bytes, shown as 3.9 KB.
        QTEST(replay({1000, 3000}, receivers, steps).progressLine(AppLanguage::enUS), "line");
    }
};

QTEST_GUILESS_MAIN(TestSendRunProgress)
#include "tst_send_run_progress.moc"
