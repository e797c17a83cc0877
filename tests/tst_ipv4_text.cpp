/*
 * Checks how strictly a text reads as an IPv4 address. Each row pairs a text with the strictest
 * form it reaches, and the test body compares that classification first, then the yes-or-no
 * question for all four forms. Both parts rest on the order of the forms: none, shaped, dotted,
 * canonical.
 */
#include "ipv4_text.h"

#include <QTest>

using Ipv4Text::Form;

// Qt Test keeps table cells by metatype, so this stands at global scope, ahead of the first
// addColumn<Form>().
Q_DECLARE_METATYPE(Ipv4Text::Form)

// The one reading of IPv4 text. Its takers ask for a form each: the Send screen's field for the
// shape, an announcement for dotted text, the command line's --to for the canonical form.
class TestIpv4Text : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheForm_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Form>("form");
        QTest::newRow("private") << "192.168.1.20" << Form::canonical;
        QTest::newRow("all zero") << "0.0.0.0" << Form::canonical;
        QTest::newRow("all 255") << "255.255.255.255" << Form::canonical;
        QTest::newRow("loopback") << "127.0.0.1" << Form::canonical;
        QTest::newRow("leading zero") << "010.0.0.1" << Form::dotted;
        QTest::newRow("zeros only") << "00.0.0.000" << Form::dotted;
        QTest::newRow("group 256") << "256.1.1.1" << Form::shaped;
        QTest::newRow("above 255, last") << "10.0.0.256" << Form::shaped;
        QTest::newRow("above 255 twice") << "999.300.1.1" << Form::shaped;
        // Too large a number outweighs a leading zero, whichever of the two comes first in the
        // text; the next row turns the order round.
        QTest::newRow("above 255 after a leading zero") << "01.0.0.999" << Form::shaped;
        QTest::newRow("leading zero after above 255") << "999.01.0.0" << Form::shaped;
        QTest::newRow("four digits") << "1000.1.1.1" << Form::none;
        // The group is refused for its length, although its value is only 1.
        QTest::newRow("four digits, zeros") << "0001.0.0.1" << Form::none;
        QTest::newRow("three groups") << "10.0.0" << Form::none;
        QTest::newRow("five groups") << "1.2.3.4.5" << Form::none;
        QTest::newRow("empty group") << "1..0.1" << Form::none;
        QTest::newRow("trailing dot") << "1.2.3.4." << Form::none;
        QTest::newRow("letters") << "a.b.c.d" << Form::none;
        QTest::newRow("trailing letter") << "10.0.0.1x" << Form::none;
        QTest::newRow("sign") << "+1.0.0.1" << Form::none;
        QTest::newRow("leading space") << " 1.2.3.4" << Form::none;
        QTest::newRow("space inside") << "1.2. 3.4" << Form::none;
        QTest::newRow("line end") << "1.2.3.4\n" << Form::none;
        // QChar::isDigit() accepts these characters, so a check built on it would let them
        // through. Only 0 to 9 count here.
        QTest::newRow("Arabic-Indic digits") << QString::fromUtf8("١.٢.٣.٤") << Form::none;
        QTest::newRow("fullwidth digits") << QString::fromUtf8("１.2.3.4") << Form::none;
        QTest::newRow("host name") << "host.example" << Form::none;
        QTest::newRow("IPv6") << "::1" << Form::none;
        QTest::newRow("single number") << "3232235796" << Form::none;
        QTest::newRow("empty") << "" << Form::none;
    }
    void readsTheForm()
    {
        QFETCH(QString, text);
        QFETCH(Form, form);
        QCOMPARE(Ipv4Text::formOf(text), form);
        // Each stricter form holds only where the looser ones do.
        for (const Form wanted : {Form::none, Form::shaped, Form::dotted, Form::canonical}) {
            QCOMPARE(Ipv4Text::reads(text, wanted), form >= wanted);
        }
    }
};

QTEST_GUILESS_MAIN(TestIpv4Text)
#include "tst_ipv4_text.moc"
