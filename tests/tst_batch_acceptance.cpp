/*
 * Replays short histories of accepted, refused, received and failed files into a BatchAcceptance
 * and checks whether one acceptance covers a later request. Each row gives the history, the
 * request and the second at which it is asked; covers() plays the steps in order and then compares
 * a single answer. Times are offsets from a fixed point and are passed in, so the 60-second limit
 * is tested without waiting.
 */
#include "batch_acceptance.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

enum class Step { accept, refuse, fileReceived, fileFailed };

// The time is read for fileReceived alone. The 15s in the refuse and fileFailed rows shows the
// order of events to the reader and does not reach the rule.
struct Action {
    Step step;
    BatchAcceptance::Request request;
    std::chrono::seconds at{0};
};

constexpr quint32 alice = 0x0A000002;
constexpr quint32 bob = 0x0A000003;

// The index counts from 1, as the rows with position 0 and 4 of 3 show. The sender's name is left
// at its default, so requests made here agree in it and a row about names has to set it.
BatchAcceptance::Request file(int index, quint32 sender = alice, const char *id = "b-1",
                              int count = 3)
{
    return {sender, BatchInfo{QString::fromLatin1(id), count, index}};
}

} // namespace

Q_DECLARE_METATYPE(QList<Action>)
Q_DECLARE_METATYPE(BatchAcceptance::Request)

class TestBatchAcceptance : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void covers_data()
    {
        QTest::addColumn<QList<Action>>("history");
        QTest::addColumn<BatchAcceptance::Request>("request");
        QTest::addColumn<int>("secondsAfterStart");
        QTest::addColumn<bool>("covered");

        // The user accepted file 1, which arrived whole at second 10.
        const QList<Action> firstReceived{{Step::accept, file(1)},
                                          {Step::fileReceived, file(1), 10s}};
        QTest::newRow("next file of the batch") << firstReceived << file(2) << 20 << true;
        QTest::newRow("last file, out of order") << firstReceived << file(3) << 20 << true;
        // The limit runs from the end of the received file: 10 + 60 = 70 is still covered, 71 is
        // not.
        QTest::newRow("exactly 60 s after the end") << firstReceived << file(2) << 70 << true;
        QTest::newRow("later than 60 s") << firstReceived << file(2) << 71 << false;
        // Accepting is not enough. Until file 1 has arrived nothing else is covered, even one
        // second after the start.
        QTest::newRow("before the first file ended")
            << QList<Action>{{Step::accept, file(1)}} << file(2) << 1 << false;
        QTest::newRow("another address") << firstReceived << file(2, bob) << 20 << false;
        BatchAcceptance::Request renamed = file(2);
        renamed.senderName = QStringLiteral("someone else");
        QTest::newRow("the same address under another name")
            << firstReceived << renamed << 20 << false;
        QTest::newRow("another batch") << firstReceived << file(2, alice, "b-2") << 20 << false;
        QTest::newRow("no batch identifier")
            << QList<Action>{{Step::accept, file(1, alice, "")},
                             {Step::fileReceived, file(1, alice, ""), 10s}}
            << file(2, alice, "") << 20 << false;
        QTest::newRow("a file already received") << firstReceived << file(1) << 20 << false;
        QTest::newRow("position beyond the count") << firstReceived << file(4) << 20 << false;
        QTest::newRow("position zero") << firstReceived << file(0) << 20 << false;
        // Position 4 would fit the count of 9 that this request claims, but the user accepted a
        // batch of 3.
        QTest::newRow("the count grew") << firstReceived << file(4, alice, "b-1", 9) << 20 << false;
        // File 2 ends at second 65 and starts the limit afresh: it now runs to 125, so 120 is
        // covered, although file 1 alone would have covered no more than 70.
        QTest::newRow("third file after the second")
            << (firstReceived + QList<Action>{{Step::fileReceived, file(2), 65s}}) << file(3) << 120
            << true;
        // Second 70 lies well within the renewed limit, so the answer is no because position 2 has
        // been used.
        QTest::newRow("second file received twice")
            << (firstReceived + QList<Action>{{Step::fileReceived, file(2), 65s}}) << file(2) << 70
            << false;
        QTest::newRow("rejected later in the batch")
            << (firstReceived + QList<Action>{{Step::refuse, file(2), 15s}}) << file(3) << 20
            << false;
        // The refusal comes from another sender and names another batch, so the cover for alice's
        // batch stays.
        QTest::newRow("a rejection from someone else changes nothing")
            << (firstReceived + QList<Action>{{Step::refuse, file(1, bob, "x"), 15s}}) << file(2)
            << 20 << true;
        QTest::newRow("a file that failed")
            << (firstReceived + QList<Action>{{Step::fileFailed, file(2), 15s}}) << file(3) << 20
            << false;
        // A newer acceptance takes the place of the older one, even from another sender and with
        // time left.
        QTest::newRow("another batch accepted since")
            << (firstReceived + QList<Action>{{Step::accept, file(1, bob, "c-1")}}) << file(2) << 20
            << false;
        QTest::newRow("a single file is no batch")
            << QList<Action>{{Step::accept, file(1, alice, "s", 1)},
                             {Step::fileReceived, file(1, alice, "s", 1), 1s}}
            << file(1, alice, "s", 1) << 2 << false;
        QTest::newRow("nothing accepted") << QList<Action>{} << file(2) << 0 << false;
        // One "yes" never lets in more files than the count the user saw.
        for (const int asked : {0, -1, 4}) {
            // These positions lie outside 1 to 3. If such an acceptance counted, files 1, 2 and 3
            // could still follow it, which makes four files for a count of three.
            QTest::addRow("accepted at position %d, then file 1", asked)
                << QList<Action>{{Step::accept, file(asked)}, {Step::fileReceived, file(asked), 1s}}
                << file(1) << 2 << false;
        }
    }
    void covers()
    {
        QFETCH(QList<Action>, history);
        QFETCH(BatchAcceptance::Request, request);
        QFETCH(int, secondsAfterStart);
        QFETCH(bool, covered);
        // The times in a row are offsets from this one point, so no real clock is read and the
        // result does not depend on the machine's speed.
        const BatchAcceptance::Clock::time_point start{};
        BatchAcceptance rule;
        for (const Action &action : history) {
            switch (action.step) {
            case Step::accept:
                rule.accepted(action.request);
                break;
            case Step::refuse:
                rule.refused(action.request);
                break;
            case Step::fileReceived:
                rule.fileReceived(action.request, start + action.at);
                break;
            case Step::fileFailed:
                rule.fileFailed(action.request);
                break;
            }
        }
        QCOMPARE(rule.covers(request, start + std::chrono::seconds(secondsAfterStart)), covered);
    }
};

QTEST_GUILESS_MAIN(TestBatchAcceptance)
#include "tst_batch_acceptance.moc"
