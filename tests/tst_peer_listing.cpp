/*
 * Feeds streams of discovery events to a PeerListing and checks, event by event, whether isNews
 * calls the event worth showing. Each data row gives this machine's own addresses, the events in
 * order and one expected answer per event. A single listing takes the row's whole stream, so an
 * answer depends on the events before it and their order matters.
 */
#include "peer_listing.h"

#include <QTest>

namespace {

struct Heard {
    TransferStatus status;
    QString name;
    QString address;
};

TransferEvent eventOf(const Heard &heard)
{
    // Discovery events carry the device name in fileName and the address in message; the fields
    // not named here keep their defaults.
    return {.status = heard.status, .fileName = heard.name, .message = heard.address};
}

constexpr auto found = TransferStatus::deviceDiscovered;
constexpr auto lost = TransferStatus::deviceLost;

} // namespace

// Lets a test column hold the list. The macro specialises a Qt template, so it has to stand
// outside the anonymous namespace.
Q_DECLARE_METATYPE(QList<Heard>)

class TestPeerListing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsFirstSightingsAndLosses_data()
    {
        QTest::addColumn<QStringList>("own");
        QTest::addColumn<QList<Heard>>("stream");
        QTest::addColumn<QList<bool>>("shown");
        QTest::newRow("repeats are not news")
            << QStringList{} << QList<Heard>{{found, "pc", "10.0.0.5"}, {found, "pc", "10.0.0.5"}}
            << QList<bool>{true, false};
        QTest::newRow("each address of a device once") << QStringList{}
                                                       << QList<Heard>{{found, "pc", "10.0.0.5"},
                                                                       {found, "pc", "192.168.1.5"},
                                                                       {found, "pc", "10.0.0.5"}}
                                                       << QList<bool>{true, true, false};
        QTest::newRow("a renamed device is news")
            << QStringList{} << QList<Heard>{{found, "pc", "10.0.0.5"}, {found, "mac", "10.0.0.5"}}
            << QList<bool>{true, true};
        // The loss forgets the sighting, so the third event, equal to the first, is news once
        // more.
        QTest::newRow("lost, then news again when heard") << QStringList{}
                                                          << QList<Heard>{{found, "pc", "10.0.0.5"},
                                                                          {lost, "pc", "10.0.0.5"},
                                                                          {found, "pc", "10.0.0.5"}}
                                                          << QList<bool>{true, true, true};
        QTest::newRow("a loss never shown as found is not news")
            << QStringList{} << QList<Heard>{{lost, "pc", "10.0.0.5"}} << QList<bool>{false};
        QTest::newRow("own addresses skipped") << QStringList{"10.213.7.3", "192.168.1.9"}
                                               << QList<Heard>{{found, "me", "10.213.7.3"},
                                                               {found, "me", "192.168.1.9"},
                                                               {found, "pc", "10.213.7.1"},
                                                               {lost, "me", "10.213.7.3"}}
                                               << QList<bool>{false, false, true, false};
        QTest::newRow("other statuses ignored")
            << QStringList{}
            << QList<Heard>{{TransferStatus::discoveryStarted, "", ""},
                            {TransferStatus::discoveryStopped, "", ""}}
            << QList<bool>{false, false};
    }
    void showsFirstSightingsAndLosses()
    {
        QFETCH(QStringList, own);
        QFETCH(QList<Heard>, stream);
        QFETCH(QList<bool>, shown);
        // A fresh listing for each row: sightings from one row must not silence events of the
        // next.
        PeerListing listing{OwnAddresses(own)};
        QList<bool> answers;
        for (const Heard &heard : stream) {
            answers.append(listing.isNews(eventOf(heard)));
        }
        QCOMPARE(answers, shown);
    }
};

QTEST_GUILESS_MAIN(TestPeerListing)
#include "tst_peer_listing.moc"
