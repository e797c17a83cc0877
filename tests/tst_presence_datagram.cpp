/*
 * Checks the text form of a presence announcement in both directions. A device name is made fit
 * for the colon-separated datagram and built into it with an address; a received datagram is
 * parsed back into a shown name and the address to reach the device at, or refused as a whole. The
 * last tests cover which addresses count as usable for a peer and the key that identifies a
 * device.
 */
#include "presence_datagram.h"

#include <QTest>

using namespace Presence;

class TestPresenceDatagram : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void announcesNameWithoutSeparators_data()
    {
        QTest::addColumn<QString>("deviceName");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QByteArray>("datagram");
        QTest::newRow("space") << "Ann laptop"
                               << "192.168.1.20" << QByteArray("Lumenrift:Ann_laptop:192.168.1.20");
        // A colon in the name would shift the fields after it, so it becomes an underscore just as
        // a space does; the apostrophe stays.
        QTest::newRow("colon and space")
            << "Ann's Mac:2"
            << "10.0.0.7" << QByteArray("Lumenrift:Ann's_Mac_2:10.0.0.7");
        QTest::newRow("plain") << "studio"
                               << "10.213.7.1" << QByteArray("Lumenrift:studio:10.213.7.1");
        QTest::newRow("non-ASCII as UTF-8")
            << "Zoë pc"
            << "10.0.0.1" << QByteArray("Lumenrift:Zo\xc3\xab_pc:10.0.0.1");
    }
    void announcesNameWithoutSeparators()
    {
        QFETCH(QString, deviceName);
        QFETCH(QString, address);
        QFETCH(QByteArray, datagram);
        QCOMPARE(buildDatagram(announcedName(deviceName), address), datagram);
    }

    void parsesDatagrams_data()
    {
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("two pieces ignored")
            << QByteArray("Lumenrift:pc") << "10.0.0.5" << false << ""
            << "";
        // The address the datagram came from replaces the announced 1.2.3.4.
        QTest::newRow("source address wins")
            << QByteArray("Lumenrift:pc:1.2.3.4") << "10.0.0.5" << true << "pc"
            << "10.0.0.5";
        // A loopback source says nothing about where the device can be reached, so the announced
        // address is taken. Underscores in the name are shown as spaces.
        QTest::newRow("loopback source: payload address")
            << QByteArray("Lumenrift:my_pc:192.168.1.7") << "127.0.0.1" << true << "my pc"
            << "192.168.1.7";
        // The way back is not exact: "Ann's Mac:2" is announced as Ann's_Mac_2 and shown as "Ann's
        // Mac 2", without its colon.
        QTest::newRow("shown name")
            << QByteArray("Lumenrift:Ann's_Mac_2:10.0.0.7") << "127.0.0.1" << true << "Ann's Mac 2"
            << "10.0.0.7";
        // With no source address given, the third field supplies it; fields after the third change
        // nothing.
        QTest::newRow("extra fields ignored")
            << QByteArray("Lumenrift:pc:10.0.0.8:extra:more") << "" << true << "pc"
            << "10.0.0.8";
        QTest::newRow("empty name") << QByteArray("Lumenrift::10.0.0.9") << "" << true << ""
                                    << "10.0.0.9";
        // The announced address is dotted IPv4 text or the datagram is foreign, whatever the
        // source address.
        const auto refused = [](const char *payload) {
            // The payload doubles as the row's name. The source is a usable address, so a refusal
            // can come only from the announced one.
            QTest::newRow(payload) << QByteArray(payload) << "10.0.0.5" << false << ""
                                   << "";
        };
        refused("Lumenrift::");
        refused("Lumenrift:pc:host.example");
        refused("Lumenrift:pc:10.0.0.256");
        refused("Lumenrift:pc:10.0.0");
        refused("Lumenrift:pc:10.0.0.1.2");
        refused("Lumenrift:pc: 10.0.0.1");
        refused("Lumenrift:pc:10.0.0.1x");
        refused("Lumenrift:pc:+1.0.0.1");
        refused("Lumenrift:pc:1..0.1");
        refused("Lumenrift:pc:0001.0.0.1");
        // Nothing longer than an announcement can be is held, not even briefly as a name.
        const QByteArray longest = "Lumenrift:" + QByteArray(512 - 19, 'n') + ":10.0.0.8";
        QTest::newRow("longest datagram")
            << longest << "" << true << QString(512 - 19, QLatin1Char('n')) << "10.0.0.8";
        // 494 name bytes give 513 in all, one over the limit.
        QTest::newRow("one byte longer")
            << QByteArray("Lumenrift:" + QByteArray(512 - 18, 'n') + ":10.0.0.8") << "" << false
            << ""
            << "";
        QTest::newRow("32 KB name")
            << QByteArray("Lumenrift:" + QByteArray(32000, 'n') + ":10.0.0.8") << "" << false << ""
            << "";
        QTest::newRow("wrong prefix")
            << QByteArray("Lumenriff:pc:10.0.0.8") << "10.0.0.5" << false << ""
            << "";
        QTest::newRow("prefix without separator")
            << QByteArray("Lumenriftpc:x:10.0.0.8") << "10.0.0.5" << false << ""
            << "";
        QTest::newRow("prefix letter case matters")
            << QByteArray("lumenrift:pc:10.0.0.8") << "10.0.0.5" << false << ""
            << "";
        // The byte 0xff occurs nowhere in valid UTF-8, so the datagram is refused rather than
        // shown with a replacement character.
        QTest::newRow("invalid UTF-8")
            << QByteArray("Lumenrift:p\xff:10.0.0.8") << "10.0.0.5" << false << ""
            << "";
        QTest::newRow("UTF-8 name") << QByteArray("Lumenrift:Zo\xc3\xab_pc:10.0.0.1") << "" << true
                                    << QString::fromUtf8("Zoë pc") << "10.0.0.1";
        QTest::newRow("empty payload") << QByteArray() << "10.0.0.5" << false << ""
                                       << "";
        // The limited broadcast address cannot be a device's own, so it is passed over like
        // loopback and the announced address is used.
        QTest::newRow("limited broadcast source ignored")
            << QByteArray("Lumenrift:pc:10.0.0.8") << "255.255.255.255" << true << "pc"
            << "10.0.0.8";
    }
    void parsesDatagrams()
    {
        QFETCH(QByteArray, payload);
        QFETCH(QString, source);
        QFETCH(bool, valid);
        QFETCH(QString, name);
        QFETCH(QString, address);
        const std::optional<Announcement> parsed = parseDatagram(payload, source);
        QCOMPARE(parsed.has_value(), valid);
        // A refused datagram has no announcement to look into; the name and address columns of
        // those rows are just fillers.
        if (valid) {
            QCOMPARE(parsed->displayName, name);
            QCOMPARE(parsed->address, address);
        }
    }

    void usablePeerAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("usable");
        QTest::newRow("empty") << "" << false;
        QTest::newRow("wildcard") << "0.0.0.0" << false;
        QTest::newRow("limited broadcast") << "255.255.255.255" << false;
        QTest::newRow("loopback") << "127.0.0.1" << false;
        QTest::newRow("other loopback") << "127.8.9.10" << false;
        QTest::newRow("private") << "10.0.0.5" << true;
        QTest::newRow("home") << "192.168.1.7" << true;
        QTest::newRow("subnet broadcast") << "10.0.0.255" << true;
    }
    void usablePeerAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, usable);
        QCOMPARE(_isUsablePeerIp(address), usable);
    }

    void keyJoinsNameAndAddress()
    {
        QCOMPARE(deviceKey({QStringLiteral("pc"), QStringLiteral("10.0.0.5")}),
                 QStringLiteral("pc|10.0.0.5"));
    }
};

QTEST_GUILESS_MAIN(TestPresenceDatagram)
#include "tst_presence_datagram.moc"
