/*
 * Checks which device names are accepted, and in what form, from a table of inputs. Each row of
 * validation_data() gives a text, the problem code expected for it and the cleaned name, and
 * validation() runs once for each row. An empty problem code means that the name is accepted.
 */
#include "device_name.h"

#include <QTest>

class TestDeviceName : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void validation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("problem");
        QTest::addColumn<QString>("cleaned");
        const QString ok;
        QTest::newRow("a plain name") << "Ann laptop" << ok << "Ann laptop";
        QTest::newRow("trimmed") << "  studio \t" << ok << "studio";
        QTest::newRow("one character") << "a" << ok << "a";
        QTest::newRow("Arabic") << "حاسوب أحمد" << ok << "حاسوب أحمد";
        QTest::newRow("63 characters") << QString(63, u'x') << ok << QString(63, u'x');
        // Each of these characters takes two UTF-16 units, so the string has a size() of 126 and
        // still passes: the limit counts characters, not units.
        QTest::newRow("63 beyond 16 bits") << QString::fromUcs4(std::u32string(63, U'😀').c_str(), 63)
                                           << ok << QString::fromUcs4(std::u32string(63, U'😀').c_str(), 63);
        QTest::newRow("64 characters") << QString(64, u'x') << "device_name_too_long" << "";
        // 65 characters as typed but 63 after trimming, so the length has to be measured on the
        // trimmed text.
        QTest::newRow("63 once trimmed") << " " + QString(63, u'x') + " " << ok
                                         << QString(63, u'x');
        QTest::newRow("empty") << "" << "device_name_empty" << "";
        QTest::newRow("only spaces") << "   " << "device_name_empty" << "";
        QTest::newRow("a field separator") << "ann:laptop" << "device_name_separator" << "";
        QTest::newRow("a header separator") << "ann|B:1" << "device_name_separator" << "";
        QTest::newRow("a line break") << "ann\nlaptop" << "device_name_control" << "";
        QTest::newRow("an escape") << "ann\x1b[31m" << "device_name_control" << "";
        QTest::newRow("DEL") << "ann\x7f" << "device_name_control" << "";
        // This and the direction marks below are format characters, not control codes, so a test
        // for control codes alone would let them through.
        QTest::newRow("right-to-left override") << QString::fromUtf8("ann\u202Etxt")
                                                << "device_name_control" << "";
        QTest::newRow("isolate") << QString::fromUtf8("ann\u2067x") << "device_name_control" << "";
        QTest::newRow("right-to-left mark") << QString::fromUtf8("ann\u200F")
                                            << "device_name_control" << "";
        QTest::newRow("Arabic letter mark") << QString::fromUtf8("ann\u061C")
                                            << "device_name_control" << "";
    }
    void validation()
    {
        QFETCH(QString, text);
        QFETCH(QString, problem);
        QFETCH(QString, cleaned);
        QCOMPARE(DeviceName::problemOf(text), problem);
        // The third column counts only for accepted names; in the other rows it is a filler.
        if (problem.isEmpty()) {
            QCOMPARE(DeviceName::cleaned(text), cleaned);
        }
    }
};

QTEST_GUILESS_MAIN(TestDeviceName)
#include "tst_device_name.moc"
