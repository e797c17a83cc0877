#include "single_instance.h"

#include <QCoroTask>
#include <QDataStream>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

class TestSingleInstance : public QObject {
    Q_OBJECT

    QTemporaryDir _dir;
    QString name() const { return _dir.filePath(QStringLiteral("skimlane.socket")); }

private Q_SLOTS:
    void cleanup() { QFile::remove(name()); }

    void nobodyRunning()
    {
        SingleInstance first(name());
        QVERIFY(!QCoro::waitFor(first.handOver({QStringLiteral("/tmp/a")}, 500ms)));
        QVERIFY(first.listen());
    }

    void secondStartHandsItsArgumentsOver()
    {
        SingleInstance running(name());
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        SingleInstance second(name());
        const QStringList arguments{QStringLiteral("--hidden"), QStringLiteral("/a b/ü\nc.txt"),
                                    QString()};
        QVERIFY(QCoro::waitFor(second.handOver(arguments)));
        QTRY_COMPARE(received.size(), 1);
        QCOMPARE(received.at(0).at(0).toStringList(), arguments);
        // And again: the running copy keeps listening.
        QVERIFY(QCoro::waitFor(second.handOver({})));
        QTRY_COMPARE(received.size(), 2);
    }

    void runningCopyKeepsItsName()
    {
        SingleInstance running(name());
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        SingleInstance late(name());
        QVERIFY(!late.listen());
        QVERIFY(QCoro::waitFor(late.handOver({QStringLiteral("/x")})));
        QTRY_COMPARE(received.size(), 1);
    }

    void nameLeftByACrashedCopyIsTakenOver()
    {
        QFile leftOver(name());
        QVERIFY(leftOver.open(QIODevice::WriteOnly));
        leftOver.close();
        SingleInstance next(name());
        QVERIFY(!QCoro::waitFor(next.handOver({}, 500ms)));
        QVERIFY(next.listen());
        QSignalSpy received(&next, &SingleInstance::argumentsReceived);
        SingleInstance other(name());
        QVERIFY(QCoro::waitFor(other.handOver({QStringLiteral("/y")})));
        QTRY_COMPARE(received.size(), 1);
    }

    void malformedMessages_data()
    {
        QTest::addColumn<QByteArray>("message");
        QByteArray huge;
        QDataStream stream(&huge, QIODevice::WriteOnly);
        stream << quint32(64 * 1024 * 1024);
        QTest::newRow("announces 64 MiB") << huge;
        QTest::newRow("not a list") << QByteArray::fromHex("00000003 414243");
    }
    void malformedMessages()
    {
        QFETCH(QByteArray, message);
        SingleInstance running(name());
        QVERIFY(running.listen());
        QSignalSpy received(&running, &SingleInstance::argumentsReceived);
        QLocalSocket client;
        client.connectToServer(name());
        QVERIFY(client.waitForConnected(1000));
        client.write(message);
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(client.readAll(), QByteArray());
        QCOMPARE(received.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_single_instance.moc"
