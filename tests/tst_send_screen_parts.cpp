#include "device_list.h"
#include "send_batch.h"
#include "send_status_text.h"

#include <QTest>

namespace {

// One step on the device list: "+ip name" heard (auto-selecting), "=ip name" heard in manual
// mode, "-ip name" lost, "*ip" toggled, "all" select/deselect all.
void apply(DeviceList &list, const QString &step)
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
    default:
        list.toggleAll();
    }
}

QStringList listed(const DeviceList &list)
{
    QStringList entries;
    for (const DeviceList::Device &device : list.devices()) {
        entries.append(device.ip + ' ' + device.name);
    }
    return entries;
}

SendFile file(const QString &path)
{
    return {path, path, 1};
}

} // namespace

Q_DECLARE_METATYPE(SendStatusFigures)

class TestSendScreenParts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void deviceList_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("devices");
        QTest::addColumn<QStringList>("selected");

        QTest::newRow("first heard is selected")
            << QStringList{"+1.1.1.1 a", "+2.2.2.2 b", "+1.1.1.1 a"}
            << QStringList{"1.1.1.1 a", "2.2.2.2 b"} << QStringList{"1.1.1.1"};
        QTest::newRow("manual mode selects nothing")
            << QStringList{"=1.1.1.1 a"} << QStringList{"1.1.1.1 a"} << QStringList{};
        QTest::newRow("a known address keeps its place, takes the new name")
            << QStringList{"+1.1.1.1 a", "+2.2.2.2 b", "+1.1.1.1 z"}
            << QStringList{"1.1.1.1 z", "2.2.2.2 b"} << QStringList{"1.1.1.1"};
        QTest::newRow("lost by name or address; only that address leaves the selection")
            << QStringList{"+1.1.1.1 a", "+2.2.2.2 a", "+3.3.3.3 c", "*2.2.2.2", "-1.1.1.1 a"}
            << QStringList{"3.3.3.3 c"} << QStringList{"2.2.2.2"};
        QTest::newRow("heard again goes to the end")
            << QStringList{"+1.1.1.1 a", "+2.2.2.2 b", "-1.1.1.1 a", "+1.1.1.1 a"}
            << QStringList{"2.2.2.2 b", "1.1.1.1 a"} << QStringList{"1.1.1.1"};
        QTest::newRow("deselect all, then the next announcement selects")
            << QStringList{"+1.1.1.1 a", "+2.2.2.2 b", "all", "all", "+2.2.2.2 b"}
            << QStringList{"1.1.1.1 a", "2.2.2.2 b"} << QStringList{"2.2.2.2"};
        QTest::newRow("select all makes the selection exactly the list")
            << QStringList{"+1.1.1.1 a", "+2.2.2.2 b", "+3.3.3.3 c", "*9.9.9.9", "all"}
            << QStringList{"1.1.1.1 a", "2.2.2.2 b", "3.3.3.3 c"}
            << QStringList{"1.1.1.1", "2.2.2.2", "3.3.3.3"};
        QTest::newRow("toggle twice") << QStringList{"+1.1.1.1 a", "*1.1.1.1", "*1.1.1.1"}
                                      << QStringList{"1.1.1.1 a"} << QStringList{"1.1.1.1"};
    }
    void deviceList()
    {
        QFETCH(QStringList, steps);
        DeviceList list;
        for (const QString &step : steps) {
            apply(list, step);
        }
        QTEST(listed(list), "devices");
        QTEST(list.selected(), "selected");
    }

    void nameOfAnUnlistedAddressIsTheAddress()
    {
        DeviceList list;
        list.heard("1.1.1.1", "studio", true);
        QCOMPARE(list.nameFor("1.1.1.1"), QStringLiteral("studio"));
        QCOMPARE(list.nameFor("5.5.5.5"), QStringLiteral("5.5.5.5"));
    }

    void mergeKeepsOrderWithoutDuplicates()
    {
        const QList<SendFile> merged =
            mergeChosenFiles({file("a"), file("b")}, {file("c"), file("a"), file("c"), file("d")});
        QCOMPARE(merged, (QList<SendFile>{file("a"), file("b"), file("c"), file("d")}));
    }

    void ipv4Shape_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("matches");
        QTest::newRow("plain") << "192.168.1.15" << true;
        QTest::newRow("above 255") << "999.300.1.1" << true;
        QTest::newRow("three groups") << "10.0.0" << false;
        QTest::newRow("five groups") << "1.2.3.4.5" << false;
        QTest::newRow("four digits") << "1000.1.1.1" << false;
        QTest::newRow("letters") << "a.b.c.d" << false;
        QTest::newRow("trailing dot") << "1.2.3.4." << false;
        QTest::newRow("space inside") << "1.2. 3.4" << false;
    }
    void ipv4Shape()
    {
        QFETCH(QString, text);
        QTEST(hasIpv4Shape(text), "matches");
    }

    void statusText_data()
    {
        QTest::addColumn<SendStatusFigures>("figures");
        QTest::addColumn<QString>("text");
        using S = TransferStatus;
        QTest::newRow("idle") << SendStatusFigures{S::idle, 3, 0, 0, 0, {}, {}} << "Ready to Send";
        QTest::newRow("connecting") << SendStatusFigures{S::connecting, 3, 1, 0, 1, "pc", {}}
                                    << "Connecting to Receiver (File 2/3)...";
        QTest::newRow("sending to one")
            << SendStatusFigures{S::transferring, 3, 2, 0, 1, "pc", {}} << "Sending File 3/3...";
        QTest::newRow("sending to two")
            << SendStatusFigures{S::transferring, 3, 0, 1, 2, "studio", {}}
            << "[2/2] studio: Sending File 1/3...";
        QTest::newRow("completed has no prefix")
            << SendStatusFigures{S::completed, 4, 3, 1, 2, "studio", {}}
            << "All 4 Files Sent Successfully!";
        QTest::newRow("one file done, run going on")
            << SendStatusFigures{S::completed, 4, 0, 1, 2, "studio", {}, true}
            << "[2/2] studio: Sending File 1/4...";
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
        QTest::newRow("error, own text")
            << SendStatusFigures{S::error, 2, 0, 0, 1, "pc", "Transfer canceled"}
            << "Error: Transfer canceled";
    }
    void statusText()
    {
        QFETCH(SendStatusFigures, figures);
        QTEST(sendStatusText(AppLanguage::enUS, figures), "text");
    }
};

QTEST_GUILESS_MAIN(TestSendScreenParts)
#include "tst_send_screen_parts.moc"
