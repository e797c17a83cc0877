#include "app_fixture.h"
#include "preferences.h"
#include "window_geometry.h"
#include "window_placement.h"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QSettings>
#include <QTest>

// The window's size, place and maximised state through the real preferences file, on the
// offscreen screen.
class TestWindowPlacement : public QObject {
    Q_OBJECT

    std::unique_ptr<AppFixture> _app;

    QVariant stored(const QString &key) const
    {
        return QSettings(_app->settingsFile, QSettings::IniFormat).value(key);
    }
    QRect available() const { return QGuiApplication::primaryScreen()->availableGeometry(); }

private Q_SLOTS:
    void init() { _app = std::make_unique<AppFixture>(); }
    void cleanup() { _app.reset(); }

    void firstStartFitsTheScreen()
    {
        QQuickWindow window;
        WindowPlacement placement(_app->settingsFile);
        placement.setWindow(&window);
        QVERIFY(available().contains(window.geometry()));
        QCOMPARE(window.minimumSize(), QSize(360, 560));
        QCOMPARE(window.width(), std::min(480, available().width()));
    }

    void sizeAndPlaceComeBack()
    {
        const QRect wanted(20, 30, 400, 570);
        {
            QQuickWindow window;
            WindowPlacement placement(_app->settingsFile);
            placement.setWindow(&window);
            window.show();
            window.setGeometry(wanted);
            QTRY_COMPARE(stored(Preferences::windowGeometry).toRect(), wanted);
            QCOMPARE(stored(Preferences::windowMaximized).toBool(), false);
        }
        QQuickWindow window;
        WindowPlacement placement(_app->settingsFile);
        placement.setWindow(&window);
        QCOMPARE(window.geometry(), wanted);
    }

    // Maximised, the normal geometry is what is kept, beside the maximised state.
    void maximisedComesBackWithItsNormalGeometry()
    {
        const QRect normal(10, 10, 400, 560);
        {
            QQuickWindow window;
            WindowPlacement placement(_app->settingsFile);
            placement.setWindow(&window);
            window.show();
            window.setGeometry(normal);
            QTRY_COMPARE(stored(Preferences::windowGeometry).toRect(), normal);
            window.showMaximized();
            QTRY_COMPARE(stored(Preferences::windowMaximized).toBool(), true);
            QCOMPARE(stored(Preferences::windowGeometry).toRect(), normal);
        }
        QQuickWindow window;
        WindowPlacement placement(_app->settingsFile);
        placement.setWindow(&window);
        QVERIFY(window.windowStates().testFlag(Qt::WindowMaximized));
        // As Qt Quick shows its window: the normal state first, then visible. It stays
        // maximised.
        window.setWindowStates(Qt::WindowNoState);
        window.setVisible(true);
        QTRY_VERIFY(window.windowStates().testFlag(Qt::WindowMaximized));
        window.setWindowStates(Qt::WindowNoState);
        QTRY_COMPARE(window.geometry(), normal);
        QTRY_COMPARE(stored(Preferences::windowMaximized).toBool(), false);
    }

    // Hidden (to the tray) and shown again, a maximised or full-screen window comes back so;
    // full screen is kept in the store too.
    void statesComeBackWhenTheWindowShowsAgain()
    {
        QQuickWindow window;
        WindowPlacement placement(_app->settingsFile);
        placement.setWindow(&window);
        window.show();
        window.showMaximized();
        QTRY_COMPARE(stored(Preferences::windowMaximized).toBool(), true);
        window.hide();
        window.showNormal();
        QTRY_VERIFY(window.windowStates().testFlag(Qt::WindowMaximized));

        window.showFullScreen();
        QTRY_COMPARE(stored(Preferences::windowFullScreen).toBool(), true);
        window.hide();
        QTest::qWait(500);
        // Hidden, the store still says how it comes back.
        QCOMPARE(stored(Preferences::windowFullScreen).toBool(), true);
        window.show();
        QTRY_VERIFY(window.windowStates().testFlag(Qt::WindowFullScreen));
    }

    // On a screen smaller than the minimum (a small screen at twice the scale) the minimum
    // shrinks to the free area.
    void theMinimumFollowsTheFreeArea()
    {
        QQuickWindow window;
        WindowPlacement placement(_app->settingsFile);
        placement.setWindow(&window);
        QCOMPARE(window.minimumSize(), WindowGeometry::minimumFor(available()));
    }

    // A window closed before its changes settled still leaves them in the store.
    void pendingChangeIsWrittenOnTheWay()
    {
        const QRect wanted(40, 40, 420, 600);
        {
            QQuickWindow window;
            WindowPlacement placement(_app->settingsFile);
            placement.setWindow(&window);
            window.setGeometry(wanted);
        }
        QCOMPARE(stored(Preferences::windowGeometry).toRect(), wanted);
    }
};

QTEST_MAIN(TestWindowPlacement)
#include "tst_window_placement.moc"
