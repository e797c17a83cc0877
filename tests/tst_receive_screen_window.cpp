#include "qml_accessibility.h"
#include "qr_code_item.h"
#include "receive_screen_page.h"

#include <QAccessible>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// The decoder's reading of the QR code inside the picture.
QString decodeQr(const QImage &picture, const QString &folder)
{
    const QString path = folder + QStringLiteral("/qr.png");
    if (!picture.save(path)) {
        return QStringLiteral("<not saved>");
    }
    QProcess zbar;
    // The code is drawn light on dark: the decoder is told to try the inverted picture too.
    zbar.start(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"), QStringLiteral("--raw"),
                                           QStringLiteral("-Stest-inverted"), path});
    if (!zbar.waitForFinished(20000)) {
        return QStringLiteral("<zbarimg did not finish>");
    }
    return QString::fromUtf8(zbar.readAllStandardOutput()).trimmed();
}

QString accessibleName(QQuickItem *item)
{
    QAccessibleInterface *const interface = QAccessible::queryAccessibleInterface(item);
    return interface ? interface->text(QAccessible::Name) : QStringLiteral("<none>");
}

// The module's dark/light at (x, y), light modules being the drawn ones.
bool module(const QImage &modules, int x, int y)
{
    return qAlpha(modules.pixel(x, y)) != 0;
}

} // namespace

class TestReceiveScreenWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The roles and values the application puts on the bus, as it does at start.
        installQmlAccessibility();
        // Any warning of the screen's own files is a fault (binding loops, missing properties).
        QTest::failOnWarning(QRegularExpression(
            QStringLiteral("qrc:/Skimlane/Receive/")));
    }

    // The symbol holds exactly the text, at level L, in the smallest version that fits.
    void qrSymbolIsLevelLAndSmallest_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("version");
        QTest::newRow("short address") << QStringLiteral("10.0.0.7") << 1;
        QTest::newRow("long address") << QStringLiteral("192.168.100.200") << 1;
        // 26 alphanumeric characters no longer fit version 1 at level L (25 do).
        QTest::newRow("beyond version 1") << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ") << 2;
    }
    void qrSymbolIsLevelLAndSmallest()
    {
        QFETCH(QString, text);
        QFETCH(int, version);
        const QImage modules = QrCodeItem::modulesFor(text);
        QCOMPARE(modules.width(), 17 + 4 * version);
        // Format information beside the top-left finder: its two level bits, unmasked, are 01.
        const int level =
            ((module(modules, 0, 8) ? 1 : 0) ^ 1) << 1 | (module(modules, 1, 8) ? 1 : 0);
        QCOMPARE(level, 1);
        QVERIFY(QrCodeItem::modulesFor(QString()).isNull());
    }

    void qrCodeOnScreenDecodesToTheChosenAddress()
    {
        ReceiveScreenPage screen;
        QVERIFY(screen.isReady());
        ReceiveScreenState &state = *screen.state;
        QCOMPARE(state.ipAddresses().size(), 2);
        QTemporaryDir folder;

        auto *const qr = screen.page->findChild<QrCodeItem *>();
        QVERIFY(qr);
        QCOMPARE(accessibleName(qr), QStringLiteral("qr code"));
        const auto qrPicture = [&] {
            const QImage frame = screen.grab();
            const QRectF area = qr->mapRectToScene(QRectF(0, 0, qr->width(), qr->height()));
            return frame.copy(area.toAlignedRect().adjusted(-20, -20, 20, 20));
        };
        QCOMPARE(decodeQr(qrPicture(), folder.path()), state.selectedIp());
        // A click on the other chip changes the large text and the QR code together.
        const QString other = state.ipAddresses().at(1);
        QQuickItem *const chip = ReceiveScreenPage::findVisible(screen.page, [&](QQuickItem *item) {
            return accessibleName(item) == other &&
                   QAccessible::queryAccessibleInterface(item)->role() == QAccessible::RadioButton;
        });
        QVERIFY(chip);
        screen.click(chip);
        QCOMPARE(state.selectedIp(), other);
        QVERIFY(ReceiveScreenPage::findVisible(screen.page, [&](QQuickItem *item) {
            return item->property("text").toString() == other &&
                   item->property("font").value<QFont>().pixelSize() == 30;
        }));
        QCOMPARE(decodeQr(qrPicture(), folder.path()), other);
    }

    void controlsAreNamedForScreenReaders()
    {
        ReceiveScreenPage screen;
        QVERIFY(screen.isReady());
        screen.grab();
        const auto named = [&](const QString &name, QAccessible::Role role) {
            return ReceiveScreenPage::findVisible(
                       screen.window->contentItem(), [&](QQuickItem *item) {
                           QAccessibleInterface *const interface =
                               QAccessible::queryAccessibleInterface(item);
                           return interface && interface->role() == role &&
                                  interface->text(QAccessible::Name) == name;
                       }) != nullptr;
        };
        QVERIFY(named(QStringLiteral("Back"), QAccessible::Button));
        QVERIFY(named(QStringLiteral("qr code"), QAccessible::Graphic));
        for (const QString &address : screen.state->ipAddresses()) {
            QVERIFY2(named(address, QAccessible::RadioButton), qPrintable(address));
        }
        // The page is a pane named by its title; the instructions a described group.
        QVERIFY(named(QStringLiteral("Receive File"), QAccessible::Pane));
        QVERIFY(named(QStringLiteral("How to receive files:"), QAccessible::Grouping));
    }

    // Leaving by the back button ends the screen: the flag clears and the page is gone.
    void backButtonClosesTheScreen()
    {
        ReceiveScreenPage screen;
        QVERIFY(screen.isReady());
        screen.grab();
        QVERIFY(screen.context->receiveScreenOpen());
        const QPointer<ReceiveScreenState> state(screen.state);
        QQuickItem *const back = ReceiveScreenPage::findVisible(screen.page, [](QQuickItem *item) {
            return accessibleName(item) == QLatin1String("Back");
        });
        QVERIFY(back);
        screen.click(back);
        QTRY_VERIFY(state.isNull());
        QVERIFY(!screen.context->receiveScreenOpen());
    }
};

QTEST_MAIN(TestReceiveScreenWindow)
#include "tst_receive_screen_window.moc"
