/*
 * Checks the arithmetic that places a window inside a free screen area, using plain rectangles, so
 * no window or real screen is needed. Each _data function fills a table, and Qt Test runs the
 * function of the same name once per row. The rows for fit cover a first start, where nothing is
 * stored, and a stored rectangle that is kept, shrunk, grown or moved. The second table pins the
 * smallest window size for a given area.
 */
#include "window_geometry.h"

#include <QTest>

using WindowGeometry::fit;

class TestWindowGeometry : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fitsTheScreen_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("expected");

        const QRect large(0, 0, 2560, 1400);
        const QRect laptop(0, 0, 1280, 800);
        // A panel on top and a dock on the left take part of the screen.
        const QRect panels(64, 32, 1216, 736);

        // Centring halves the spare room on each axis: (2560 - 480) / 2 = 1040 and (1400 - 860) /
        // 2 = 270.
        QTest::newRow("first start, large screen: phone-like, centred")
            << large << QRect() << QRect(1040, 270, 480, 860);
        QTest::newRow("first start, 1280x800: as tall as the screen")
            << laptop << QRect() << QRect(400, 0, 480, 800);
        // The area's own origin has to be added after centring: 64 + (1216 - 480) / 2 = 432. With
        // y at 32 and the full height of 736, the window fills the area from top to bottom.
        QTest::newRow("first start, panels: inside the free area")
            << panels << QRect() << QRect(432, 32, 480, 736);
        QTest::newRow("first start, screen under the minimum: the whole area")
            << QRect(0, 0, 320, 480) << QRect() << QRect(0, 0, 320, 480);
        // 1920x1080 at twice the scale, a 32-unit panel on top and a 26 + 4 unit frame.
        QTest::newRow("first start, 2x full HD: as tall as the area, the frame inside")
            << QRect(4, 58, 952, 478) << QRect() << QRect(240, 58, 480, 478);
        QTest::newRow("first start, 1280x720 at 2x: the area, shorter than the minimum")
            << QRect(0, 32, 640, 328) << QRect() << QRect(80, 32, 480, 328);
        // Each axis is handled separately. The height drops from 800 to 328, which forces y to 32,
        // while x stays at 100 because 100 + 480 = 580 still fits in 640.
        QTest::newRow("stored from 1x on a 2x screen: shrunk into the area")
            << QRect(0, 32, 640, 328) << QRect(100, 100, 480, 800) << QRect(100, 32, 480, 328);
        QTest::newRow("stored fits: kept as it was")
            << large << QRect(100, 200, 900, 1000) << QRect(100, 200, 900, 1000);
        // The size is limited before the position: the height becomes 800, leaving only y = 0, and
        // x moves back to 1280 - 1000 = 280.
        QTest::newRow("stored from a larger screen: shrunk and moved in")
            << laptop << QRect(1500, 300, 1000, 1200) << QRect(280, 0, 1000, 800);
        QTest::newRow("stored off the left and top: moved in")
            << laptop << QRect(-300, -50, 500, 600) << QRect(0, 0, 500, 600);
        QTest::newRow("stored under the panels: moved below them")
            << panels << QRect(0, 0, 400, 600) << QRect(64, 32, 400, 600);
        QTest::newRow("stored under the minimum: grown to it")
            << large << QRect(10, 10, 100, 100) << QRect(10, 10, 360, 560);
        QTest::newRow("stored on a second screen to the right: brought back")
            << laptop << QRect(1400, 100, 480, 700) << QRect(800, 100, 480, 700);
        // An empty size makes the stored position count for nothing, so 50, 50 does not survive.
        QTest::newRow("stored but empty: as the first start")
            << laptop << QRect(50, 50, 0, 0) << QRect(400, 0, 480, 800);
    }

    void fitsTheScreen()
    {
        QFETCH(QRect, available);
        QFETCH(QRect, stored);
        QFETCH(QRect, expected);
        QCOMPARE(fit(available, stored), expected);
    }

    void theMinimumShrinksOnlyWhereTheAreaIsSmaller_data()
    {
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("large") << QRect(0, 0, 2560, 1400) << QSize(360, 560);
        QTest::newRow("2x full HD with a panel") << QRect(0, 16, 960, 524) << QSize(360, 524);
        QTest::newRow("narrow and short") << QRect(0, 0, 300, 400) << QSize(300, 400);
        // An empty area must not shrink the minimum to nothing; the full 360 by 560 applies.
        QTest::newRow("no screen yet") << QRect() << QSize(360, 560);
    }
    void theMinimumShrinksOnlyWhereTheAreaIsSmaller()
    {
        QFETCH(QRect, available);
        QFETCH(QSize, expected);
        QCOMPARE(WindowGeometry::minimumFor(available), expected);
    }
};

QTEST_GUILESS_MAIN(TestWindowGeometry)
#include "tst_window_geometry.moc"
