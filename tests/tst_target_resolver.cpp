#include "target_resolver.h"

#include <QTest>

namespace {

struct Heard {
    QString name;
    QString address;
    TransferStatus status = TransferStatus::deviceDiscovered;
};

QStringList targetTexts(const QList<SendTarget> &targets)
{
    QStringList texts;
    for (const SendTarget &target : targets) {
        texts.append(target.name + QLatin1Char('@') + target.address);
    }
    return texts;
}

} // namespace

Q_DECLARE_METATYPE(QList<Heard>)

class TestTargetResolver : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void resolvesNamesFromWhatWasHeard_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QList<Heard>>("heard");
        QTest::addColumn<QStringList>("targets"); // name@address
        QTest::addColumn<QString>("error");       // a part of it; empty: none
        QTest::addColumn<QStringList>("alternatives");
        QTest::newRow("addresses need nothing heard")
            << QStringList{"10.0.0.9", "192.168.1.20"} << QStringList{} << QList<Heard>{}
            << QStringList{"10.0.0.9@10.0.0.9", "192.168.1.20@192.168.1.20"} << "" << QStringList{};
        QTest::newRow("letter case ignored, name as announced")
            << QStringList{"ann laptop"} << QStringList{}
            << QList<Heard>{{"Ann Laptop", "10.0.0.5"}} << QStringList{"Ann Laptop@10.0.0.5"} << ""
            << QStringList{};
        QTest::newRow("first address heard, the others offered")
            << QStringList{"pc"} << QStringList{}
            << QList<Heard>{{"pc", "10.0.0.5"},
                            {"pc", "10.0.0.5"},
                            {"PC", "192.168.1.5"},
                            {"pc", "172.16.0.5"}}
            << QStringList{"pc@10.0.0.5"} << ""
            << QStringList{"pc: sending to 10.0.0.5; also heard at 192.168.1.5, 172.16.0.5"};
        QTest::newRow("own addresses skipped")
            << QStringList{"gamma"} << QStringList{"10.213.7.3"}
            << QList<Heard>{{"gamma", "10.213.7.3"}} << QStringList{} << "'gamma'" << QStringList{};
        QTest::newRow("other names and losses are not sightings")
            << QStringList{"pc"} << QStringList{}
            << QList<Heard>{{"pc2", "10.0.0.6"},
                            {"p", "10.0.0.7"},
                            {"pc", "10.0.0.5", TransferStatus::deviceLost}}
            << QStringList{} << "no device named 'pc' was heard in 3 seconds" << QStringList{};
        QTest::newRow("addresses and names keep their order")
            << QStringList{"beta", "10.0.0.9", "alpha"} << QStringList{}
            << QList<Heard>{{"alpha", "10.213.7.1"}, {"beta", "10.213.7.2"}}
            << QStringList{"beta@10.213.7.2", "10.0.0.9@10.0.0.9", "alpha@10.213.7.1"} << ""
            << QStringList{};
        QTest::newRow("every unheard name reported")
            << QStringList{"one", "alpha", "two"} << QStringList{}
            << QList<Heard>{{"alpha", "10.213.7.1"}} << QStringList{} << "'one', 'two'"
            << QStringList{};
        QTest::newRow("not quite an address is a name")
            << QStringList{"10.0.0.256"} << QStringList{} << QList<Heard>{} << QStringList{}
            << "'10.0.0.256'" << QStringList{};
    }
    void resolvesNamesFromWhatWasHeard()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, own);
        QFETCH(QList<Heard>, heard);
        QFETCH(QStringList, targets);
        QFETCH(QString, error);
        QFETCH(QStringList, alternatives);
        NameSightings sightings(values, own);
        for (const Heard &entry : heard) {
            sightings.take(
                {.status = entry.status, .fileName = entry.name, .message = entry.address});
        }
        const TargetResolution resolution = sightings.resolution();
        QCOMPARE(targetTexts(resolution.targets), targets);
        if (error.isEmpty()) {
            QCOMPARE(resolution.error, QString());
        } else {
            QVERIFY2(resolution.error.contains(error), qPrintable(resolution.error));
        }
        QCOMPARE(sightings.alternatives(), alternatives);
        QCOMPARE(sightings.allHeard(), error.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTargetResolver)
#include "tst_target_resolver.moc"
