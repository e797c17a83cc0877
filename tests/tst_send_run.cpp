#include "loopback_receivers.h"
#include "send_run.h"
#include "test_support.h"
#include "transfer_service.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// A send answers for itself: its own events and outcome, whatever else runs at the same time,
// and even when its engine goes first. A run builds on that. Real engines on loopback.
class TestSendRun : public QObject {
    Q_OBJECT

    TransferServiceConfig senderConfig() const
    {
        TransferServiceConfig config;
        config.transferPort = _port;
        config.discoveryPort = freeUdpPort();
        return config;
    }
    QString file(const QString &name, qint64 size) const
    {
        const QString path = _dir->filePath(name);
        writeRandomFile(path, size);
        return path;
    }
    // Whether part appears in whole in its order.
    static bool inOrderWithin(const QList<TransferEvent> &part, const QList<TransferEvent> &whole)
    {
        qsizetype next = 0;
        for (const TransferEvent &event : whole) {
            if (next < part.size() && event == part[next]) {
                ++next;
            }
        }
        return next == part.size();
    }

private Q_SLOTS:
    void init()
    {
        _dir = std::make_unique<QTemporaryDir>();
        QVERIFY(_dir->isValid());
        _port = freeTcpPort();
    }
    void cleanup() { _dir.reset(); }

    // Two sends of the same batch and position at once, one stored and one refused: each hears
    // only its own events and outcome; the engine's listeners hear both, in the same order.
    void eachSendAnswersForItself()
    {
        Receiver accepting(QStringLiteral("127.0.0.2"), _port, true);
        Receiver refusing(QStringLiteral("127.0.0.3"), _port, false);
        QVERIFY(accepting.listening && refusing.listening);
        refusing.answers = {false};
        TransferService sender(senderConfig());
        const EventLog everyone(sender);
        const QString path = file(QStringLiteral("a.bin"), 3'000'000);

        const FileSend::Handle stored =
            sender.send(path, QStringLiteral("127.0.0.2"), 2, QStringLiteral("5-0"), 1);
        const FileSend::Handle refused =
            sender.send(path, QStringLiteral("127.0.0.3"), 2, QStringLiteral("5-0"), 1);
        QList<TransferEvent> storedEvents;
        QList<TransferEvent> refusedEvents;
        connect(stored.get(), &FileSend::happened, this,
                [&](const TransferEvent &event) { storedEvents.append(event); });
        connect(refused.get(), &FileSend::happened, this,
                [&](const TransferEvent &event) { refusedEvents.append(event); });
        QSignalSpy refusedEnd(refused.get(), &FileSend::finished);

        QCOMPARE(QCoro::waitFor(stored->sent()), true);
        QCOMPARE(QCoro::waitFor(refused->sent()), false);
        QCOMPARE(refusedEnd.size(), 1);
        QCOMPARE(refusedEnd.first().first().toBool(), false);
        // Asked again after the end: the same answer at once.
        QCOMPARE(QCoro::waitFor(stored->sent()), true);

        QCOMPARE(storedEvents.first().status, TransferStatus::connecting);
        QCOMPARE(storedEvents.last().status, TransferStatus::completed);
        for (const TransferEvent &event : std::as_const(storedEvents)) {
            QVERIFY(event.status != TransferStatus::error);
        }
        QCOMPARE(refusedEvents.size(), 2);
        QCOMPARE(refusedEvents.first().status, TransferStatus::connecting);
        QCOMPARE(refusedEvents.last().status, TransferStatus::error);
        QVERIFY2(refusedEvents.last().message.contains(QLatin1String("rejected")),
                 qPrintable(refusedEvents.last().message));
        QTRY_COMPARE(everyone.events.size(), storedEvents.size() + refusedEvents.size());
        QVERIFY(inOrderWithin(storedEvents, everyone.events));
        QVERIFY(inOrderWithin(refusedEvents, everyone.events));
        QCOMPARE(accepting.storedNames(), QStringList{QStringLiteral("a.bin")});
    }

    // An engine that goes in the middle of a send: the send's last event still reaches it, and
    // its outcome is a failure rather than a wait for ever.
    void aSendOutlivedByItsEngineFails()
    {
        const SlowReceiver receiver(QStringLiteral("127.0.0.1"), _port);
        QVERIFY(receiver.listening);
        auto sender = std::make_unique<TransferService>(senderConfig());
        const FileSend::Handle send = sender->send(file(QStringLiteral("big.bin"), 64'000'000),
                                                   QStringLiteral("127.0.0.1"), 1, {}, 1);
        QList<TransferStatus> statuses;
        connect(send.get(), &FileSend::happened, this,
                [&](const TransferEvent &event) { statuses.append(event.status); });
        QTRY_VERIFY(statuses.contains(TransferStatus::transferring));

        sender.reset();
        QCOMPARE(QCoro::waitFor(send->sent()), false);
        QCOMPARE(statuses.last(), TransferStatus::error);
    }

    // Receivers that share a batch id still each get their own files' outcomes.
    void receiversOfOneBatchIdKeepTheirOwnOutcomes()
    {
        Receiver accepting(QStringLiteral("127.0.0.2"), _port, true);
        Receiver refusing(QStringLiteral("127.0.0.3"), _port, false);
        QVERIFY(accepting.listening && refusing.listening);
        refusing.answers = {false};
        TransferService sender(senderConfig());
        const QList<SendFile> files{SendFile::at(file(QStringLiteral("a.bin"), 200'000)),
                                    SendFile::at(file(QStringLiteral("b.bin"), 200'000))};
        const auto run = SendRun::create(sender, files,
                                         {{QStringLiteral("127.0.0.2"), QStringLiteral("one")},
                                          {QStringLiteral("127.0.0.3"), QStringLiteral("two")}},
                                         {}, {QStringLiteral("5-0"), QStringLiteral("5-0")});
        QStringList outcomes;
        connect(run.get(), &SendRun::fileFinished, this, [&](int receiver, int index, bool sent) {
            outcomes.append(QStringLiteral("%1:%2:%3").arg(receiver).arg(index).arg(sent));
        });
        QSignalSpy finished(run.get(), &SendRun::finished);
        run->start();

        QVERIFY(finished.wait(20000));
        QCOMPARE(finished.first().first().toBool(), false);
        outcomes.sort();
        QCOMPARE(outcomes, (QStringList{"0:0:1", "0:1:1", "1:0:0"}));
        QCOMPARE(accepting.storedNames(), (QStringList{"a.bin", "b.bin"}));
        // The figures add up what the receivers took: the whole batch once, to the first.
        QCOMPARE(run->progress().sentBytes(), 400'000);
        QCOMPARE(run->progress().runTotal(), 800'000);
    }

    // An engine that goes in the middle of a run: the run tells nobody anything more, asks the
    // engine nothing more, and lets go of itself.
    void aRunWhoseEngineGoesLetsGo()
    {
        const SlowReceiver receiver(QStringLiteral("127.0.0.1"), _port);
        QVERIFY(receiver.listening);
        auto sender = std::make_unique<TransferService>(senderConfig());
        const QList<SendFile> files{SendFile::at(file(QStringLiteral("a.bin"), 64'000'000)),
                                    SendFile::at(file(QStringLiteral("b.bin"), 1000))};
        std::weak_ptr<SendRun> left;
        int heardAfterwards = 0;
        bool engineGone = false;
        {
            const auto run = SendRun::create(
                *sender, files, {{QStringLiteral("127.0.0.1"), QStringLiteral("pc")}});
            left = run;
            QSignalSpy events(run.get(), &SendRun::fileEvent);
            const auto count = [&] { heardAfterwards += engineGone ? 1 : 0; };
            connect(run.get(), &SendRun::fileEvent, this, count);
            connect(run.get(), &SendRun::fileFinished, this, count);
            connect(run.get(), &SendRun::finished, this, count);
            run->start();
            QTRY_VERIFY(std::any_of(events.cbegin(), events.cend(), [](const QList<QVariant> &e) {
                return e.at(2).value<TransferEvent>().status == TransferStatus::transferring;
            }));
        }
        sender.reset();
        engineGone = true;
        QTRY_VERIFY(left.expired());
        QCOMPARE(heardAfterwards, 0);
    }

private:
    std::unique_ptr<QTemporaryDir> _dir;
    quint16 _port = 0;
};

QTEST_GUILESS_MAIN(TestSendRun)
#include "tst_send_run.moc"
