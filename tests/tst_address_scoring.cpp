/*
 * Checks address scoring, ranking and broadcast derivation with tables of inputs and expected
 * results. Each _data() slot fills the rows for the slot of the same name, which Qt Test runs once
 * per row. Ranking tests send a listing through listed(), candidatesFrom() and rank(), so
 * filtering, scoring and ordering are tested together, without depending on the adapters of the
 * machine.
 */
#include "address_scoring.h"

#include <QTest>

using namespace AddressScoring;

namespace {

using Listing = QList<QPair<QString, QString>>; // interface name, address

// Keeps the order of the entries, which the row about ties relies on.
QList<ListedAddress> listed(const Listing &entries)
{
    QList<ListedAddress> addresses;
    for (const auto &[name, address] : entries) {
        addresses.append({name, QHostAddress(address)});
    }
    return addresses;
}

// Drops adapter names and scores, so that a comparison covers only which addresses remain and in
// what order.
QStringList ips(const QList<AddressCandidate> &candidates)
{
    QStringList addresses;
    for (const AddressCandidate &candidate : candidates) {
        addresses.append(candidate.ip);
    }
    return addresses;
}

} // namespace

class TestAddressScoring : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void scoresByAdapterNameAndAddress_data()
    {
        QTest::addColumn<QString>("interfaceName");
        QTest::addColumn<QString>("ip");
        QTest::addColumn<int>("expected");
        const QString home = QStringLiteral("192.168.1.20");
        // The name matches twice, as the row says: 20 for wlan and 10 for the lan inside it.
        QTest::newRow("wlan0: wlan and lan") << "wlan0" << home << 30;
        QTest::newRow("Wi-Fi") << "Wi-Fi" << home << 20;
        QTest::newRow("WiFi 2") << "WiFi 2" << home << 20;
        QTest::newRow("eth0") << "eth0" << home << 15;
        QTest::newRow("Ethernet") << "Ethernet" << home << 15;
        // Contains both "Ethernet" and "eth" but still scores 15, not 30.
        QTest::newRow("Ethernet 3, rule counted once") << "Ethernet 3 eth" << home << 15;
        QTest::newRow("Local Area Connection") << "Local Area Connection" << home << 10;
        // The star costs 30: 10 - 30 = -20.
        QTest::newRow("Local Area Connection* 2") << "Local Area Connection* 2" << home << -20;
        QTest::newRow("star alone") << "utun*" << home << -30;
        // The Ethernet bonus still counts beside the virtual adapter penalty: 15 - 50 = -35.
        QTest::newRow("vEthernet (WSL)") << "vEthernet (WSL)" << home << -35;
        QTest::newRow("en0") << "en0" << home << 0;
        QTest::newRow("vmnet8") << "vmnet8" << home << -50;
        QTest::newRow("VirtualBox Host-Only Network")
            << "VirtualBox Host-Only Network" << home << -50;
        QTest::newRow("Teredo Tunneling Pseudo-Interface")
            << "Teredo Tunneling Pseudo-Interface" << home << -50;
        QTest::newRow("letter case ignored") << "WLAN0" << home << 30;
        // The address takes away what the adapter name earned: 20 - 20 = 0.
        QTest::newRow("hotspot address on Wi-Fi") << "Wi-Fi"
                                                  << "192.168.137.1" << 0;
        QTest::newRow("host-only address") << "en0"
                                           << "192.168.56.101" << -20;
        QTest::newRow("similar address is not host-only") << "en0"
                                                          << "192.168.5.6" << 0;
        // The sum is -50 for virtual, 20 for wifi, 15 for ethernet, 10 for lan, -30 for the star
        // and -20 for the address, which makes -55.
        QTest::newRow("every rule") << "virtual wifi ethernet lan*"
                                    << "192.168.137.9" << -55;
    }
    void scoresByAdapterNameAndAddress()
    {
        // Name and type must match a column added in the _data() slot, or the fetch fails at run
        // time.
        QFETCH(QString, interfaceName);
        QFETCH(QString, ip);
        QFETCH(int, expected);
        QCOMPARE(score(interfaceName, ip), expected);
    }

    void ranksUsableAddresses_data()
    {
        QTest::addColumn<Listing>("listing");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("wlan0 before vmnet8")
            << Listing{{"vmnet8", "172.16.5.1"}, {"wlan0", "192.168.1.20"}}
            << QStringList{"192.168.1.20", "172.16.5.1"};
        // Both adapters score 0, so the ranking may not reorder equal scores.
        QTest::newRow("ties keep listing order")
            << Listing{{"en0", "10.0.0.2"}, {"en1", "10.0.0.3"}}
            << QStringList{"10.0.0.2", "10.0.0.3"};
        // Wi-Fi drops to 0 on this address while Ethernet has 15, so the adapter listed second
        // comes first.
        QTest::newRow("hotspot Wi-Fi after Ethernet")
            << Listing{{"Wi-Fi", "192.168.137.1"}, {"Ethernet", "10.0.0.4"}}
            << QStringList{"10.0.0.4", "192.168.137.1"};
        QTest::newRow("address under two interfaces answered once at its better place")
            << Listing{{"vmnet8", "10.1.1.1"}, {"en0", "10.2.2.2"}, {"wlan0", "10.1.1.1"}}
            << QStringList{"10.1.1.1", "10.2.2.2"};
        QTest::newRow("loopback only") << Listing{{"lo", "127.0.0.1"}} << QStringList{};
        QTest::newRow("loopback outside 127.0.0.1")
            << Listing{{"lo", "127.0.1.1"}, {"en0", "10.0.0.2"}} << QStringList{"10.0.0.2"};
        QTest::newRow("link-local and IPv6 left out") << Listing{{"en0", "169.254.3.4"},
                                                                 {"en0", "fe80::1"},
                                                                 {"en0", "2001:db8::5"},
                                                                 {"en0", "10.0.0.9"}}
                                                      << QStringList{"10.0.0.9"};
        QTest::newRow("nothing listed") << Listing{} << QStringList{};
    }
    void ranksUsableAddresses()
    {
        QFETCH(Listing, listing);
        QFETCH(QStringList, expected);
        QCOMPARE(ips(rank(candidatesFrom(listed(listing)))), expected);
    }

    void rankingKeepsTheAdapterOfTheBestCandidate()
    {
        const QList<AddressCandidate> ranked = rank(candidatesFrom(
            listed({{"vmnet8", "10.1.1.1"}, {"Wi-Fi", "192.168.137.1"}, {"wlan0", "10.1.1.1"}})));
        QCOMPARE(ranked, (QList<AddressCandidate>{{"wlan0", "10.1.1.1", 30},
                                                  {"Wi-Fi", "192.168.137.1", 0}}));
    }

    void subnetBroadcast_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("expected"); // empty: none
        QTest::newRow("home network") << "192.168.1.20"
                                      << "192.168.1.255";
        QTest::newRow("ten network") << "10.0.0.7"
                                     << "10.0.0.255";
        // Only the last part changes to 255, though 172.16.x.x networks often have a wider mask.
        QTest::newRow("netmask ignored") << "172.16.5.1"
                                         << "172.16.5.255";
        QTest::newRow("three parts") << "10.0.7"
                                     << "";
        QTest::newRow("five parts") << "10.0.0.7.1"
                                    << "";
        QTest::newRow("empty") << ""
                               << "";
    }
    void subnetBroadcast()
    {
        QFETCH(QString, address);
        QFETCH(QString, expected);
        // A missing result becomes an empty string, which is how the rows for malformed addresses
        // express it.
        QCOMPARE(_calculateSubnetBroadcast(address).value_or(QString()), expected);
    }
};

// Runs without a GUI application, so no display is needed. The moc include below is required
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAddressScoring)
#include "tst_address_scoring.moc"
