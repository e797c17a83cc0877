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
        QTest::addColumn<bool>("ambiguous");
        QTest::newRow("addresses need nothing heard")
            << QStringList{"10.0.0.9", "192.168.1.20"} << QStringList{} << QList<Heard>{}
            << QStringList{"10.0.0.9@10.0.0.9", "192.168.1.20@192.168.1.20"} << "" << false;
        QTest::newRow("letter case ignored, name as announced")
            << QStringList{"ann laptop"} << QStringList{}
            << QList<Heard>{{"Ann Laptop", "10.0.0.5"}} << QStringList{"Ann Laptop@10.0.0.5"} << ""
            << false;
        QTest::newRow("one device heard again and again")
            << QStringList{"pc"} << QStringList{}
            << QList<Heard>{{"pc", "10.0.0.5"}, {"pc", "10.0.0.5"}, {"PC", "10.0.0.5"}}
            << QStringList{"pc@10.0.0.5"} << "" << false;
        QTest::newRow("several devices of one name: none chosen")
            << QStringList{"pc"} << QStringList{}
            << QList<Heard>{{"pc", "10.0.0.5"},
                            {"pc", "10.0.0.5"},
                            {"PC", "192.168.1.5"},
                            {"pc", "172.16.0.5"}}
            << QStringList{}
            << "Several devices answer to the name \"pc\": 10.0.0.5, 192.168.1.5, 172.16.0.5. "
               "Give one of these addresses with --to."
            << true;
        QTest::newRow("one ambiguous name stops the whole run")
            << QStringList{"alpha", "vm", "10.0.0.9"} << QStringList{}
            << QList<Heard>{{"alpha", "10.213.7.1"}, {"vm", "10.213.7.2"}, {"vm", "10.213.7.3"}}
            << QStringList{} << "\"vm\": 10.213.7.2, 10.213.7.3." << true;
        QTest::newRow("own address is not a second device")
            << QStringList{"vm"} << QStringList{"10.213.7.3"}
            << QList<Heard>{{"vm", "10.213.7.2"}, {"vm", "10.213.7.3"}}
            << QStringList{"vm@10.213.7.2"} << "" << false;
        QTest::newRow("announced address shown, not obeyed")
            << QStringList{"vm"} << QStringList{}
            << QList<Heard>{{"vm", "127.0.0.2"}, {"vm", "\x1b[2J"}} << QStringList{}
            << "127.0.0.2, \\x1B[2J." << true;
        QTest::newRow("an unheard name is told before an ambiguous one")
            << QStringList{"vm", "gone"} << QStringList{}
            << QList<Heard>{{"vm", "10.213.7.2"}, {"vm", "10.213.7.3"}} << QStringList{}
            << "No device named \"gone\"" << false;
        QTest::newRow("own addresses skipped")
            << QStringList{"gamma"} << QStringList{"10.213.7.3"}
            << QList<Heard>{{"gamma", "10.213.7.3"}} << QStringList{} << "\"gamma\"" << false;
        QTest::newRow("other names and losses are not sightings")
            << QStringList{"pc"} << QStringList{}
            << QList<Heard>{{"pc2", "10.0.0.6"},
                            {"p", "10.0.0.7"},
                            {"pc", "10.0.0.5", TransferStatus::deviceLost}}
            << QStringList{} << "No device named \"pc\" was heard in 3 seconds" << false;
        QTest::newRow("addresses and names keep their order")
            << QStringList{"beta", "10.0.0.9", "alpha"} << QStringList{}
            << QList<Heard>{{"alpha", "10.213.7.1"}, {"beta", "10.213.7.2"}}
            << QStringList{"beta@10.213.7.2", "10.0.0.9@10.0.0.9", "alpha@10.213.7.1"} << ""
            << false;
        QTest::newRow("every unheard name reported")
            << QStringList{"one", "alpha", "two"} << QStringList{}
            << QList<Heard>{{"alpha", "10.213.7.1"}} << QStringList{}
            << "No device named \"one\" was heard in 3 seconds; is it on this network with its "
               "receiver running?\nNo device named \"two\""
            << false;
        QTest::newRow("not quite an address is a name")
            << QStringList{"10.0.0.256"} << QStringList{} << QList<Heard>{} << QStringList{}
            << "\"10.0.0.256\"" << false;
    }
    void resolvesNamesFromWhatWasHeard()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, own);
        QFETCH(QList<Heard>, heard);
        QFETCH(QStringList, targets);
        QFETCH(QString, error);
        QFETCH(bool, ambiguous);
        NameSightings sightings(values, OwnAddresses(own));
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
        QCOMPARE(resolution.ambiguous, ambiguous);
        QCOMPARE(sightings.allHeard(), error.isEmpty() || ambiguous);
    }

    void errorsSpeakTheLanguage()
    {
        NameSightings sightings({"gone"}, {});
        QCOMPARE(sightings.resolution(AppLanguage::de).error,
                 QStringLiteral("In 3 Sekunden war kein Gerät namens „gone“ zu hören; ist es in "
                                "diesem Netzwerk und läuft sein Empfang?"));
        sightings = NameSightings({"vm"}, {});
        sightings.take({.status = TransferStatus::deviceDiscovered,
                        .fileName = QStringLiteral("VM"),
                        .message = QStringLiteral("10.0.0.1")});
        sightings.take({.status = TransferStatus::deviceDiscovered,
                        .fileName = QStringLiteral("vm"),
                        .message = QStringLiteral("10.0.0.2")});
        QCOMPARE(sightings.resolution(AppLanguage::fr).error,
                 QStringLiteral("Plusieurs appareils répondent au nom « vm » : 10.0.0.1, "
                                "10.0.0.2. Indiquez l'une de ces adresses avec --to."));
    }
};

QTEST_GUILESS_MAIN(TestTargetResolver)
#include "tst_target_resolver.moc"
