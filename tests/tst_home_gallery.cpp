#include "home_screen_state.h"
#include "window_fixture.h"
#include "wire_protocol.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <memory>

// Renders every state of the Home screen and its sheets and dialogs; with SKIMLANE_GALLERY_DIR
// set, the pictures are kept there.
class TestHomeGallery : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<WindowFixture> _app;

    HomeScreenState *home() const { return _app->find<HomeScreenState>(); }
    void open(const char *objectName, const char *method = "open")
    {
        QObject *const popup = _app->find(QLatin1String(objectName));
        QVERIFY(popup);
        QVERIFY(QMetaObject::invokeMethod(popup, method));
    }
    void close(const char *objectName)
    {
        QVERIFY(QMetaObject::invokeMethod(_app->find(QLatin1String(objectName)), "close"));
    }
    void shot(const QString &name) { QVERIFY(!_app->shot(name).isNull()); }

private Q_SLOTS:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|[Bb]inding loop")));
        _app = std::make_unique<WindowFixture>();
        QVERIFY(_app->window);
        QVERIFY(QTest::qWaitForWindowExposed(_app->window));
        QVERIFY(home());
    }
    void cleanupTestCase() { _app.reset(); }

    void homeEmpty()
    {
        QTRY_VERIFY(!home()->isLoadingFiles());
        QTest::qWait(800); // the fade-in
        shot(QStringLiteral("home-empty"));
    }

    void homeWithMixedFiles()
    {
        const QStringList names{
            "holiday.jpg", "talk.mp4",
            "song.mp3",    "invoice.pdf",
            "backup.zip",  "skimlane.apk",
            "notes.txt",   "a very long file name that does not fit on one line.docx"};
        for (const QString &name : names) {
            QFile file(_app->receivedFolder() + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(1536 * (name.size() + 1), 'x'));
        }
        home()->loadReceivedFiles();
        QTRY_COMPARE(home()->receivedFileEntries().size(), names.size());
        shot(QStringLiteral("home-list"));
    }

    void requestDialog()
    {
        const auto sender = _app->makeSender();
        const QString source = _app->homePath(QStringLiteral("report.pdf"));
        writeRandomFile(source, 1000);
        QVERIFY(sender->sendFile(source, QStringLiteral("127.0.0.1"), 3, QStringLiteral("9-9"), 1));
        QObject *const dialog = _app->find(QStringLiteral("requestDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        // Under the sentence: where the request comes from and how many files it announces.
        QCOMPARE(_app->find(QStringLiteral("requestDetails"))->property("text").toString(),
                 QStringLiteral("127.0.0.1 · 3 files"));
        shot(QStringLiteral("request-dialog"));
        close("requestDialog");
        home()->answerRequest(false);
    }

    // The sender gives up while the dialog asks: the dialog goes and a note says why.
    void requestDialogEndsWithItsRequest()
    {
        RawPeer peer;
        QVERIFY(peer.connectTo(_app->config.transferPort));
        peer.send(WireProtocol::buildFirstFlight(QStringLiteral("gone")));
        QObject *const dialog = _app->find(QStringLiteral("requestDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        peer.socket.abort();
        QTRY_VERIFY(!dialog->property("visible").toBool());
        QObject *const snackBar = _app->find(QStringLiteral("snackBar"));
        QTRY_VERIFY(snackBar->property("opened").toBool());
        QCOMPARE(snackBar->property("text").toString(),
                 QStringLiteral("The connection request expired."));
        shot(QStringLiteral("request-ended"));
        QVERIFY(QMetaObject::invokeMethod(snackBar, "close"));
    }

    void sheets_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<QString>("method");
        QTest::newRow("menu") << "menuSheet"
                              << "open";
        QTest::newRow("language") << "languageSheet"
                                  << "open";
        QTest::newRow("connections") << "connectionsSheet"
                                     << "open";
        QTest::newRow("guide") << "guideSheet"
                               << "openFresh";
    }
    void sheets()
    {
        QFETCH(QString, sheet);
        QFETCH(QString, method);
        open(sheet.toLatin1().constData(), method.toLatin1().constData());
        shot(QStringLiteral("sheet-") + QLatin1String(QTest::currentDataTag()));
        close(sheet.toLatin1().constData());
    }

    void deleteConfirmation()
    {
        QObject *const dialog = _app->find(QStringLiteral("confirmDialog"));
        dialog->setProperty("title", _app->context->tr(QStringLiteral("delete_permanent_title")));
        dialog->setProperty("message", _app->context->tr(QStringLiteral("delete_single_confirm"),
                                                         {{"name", "holiday.jpg"}}));
        open("confirmDialog");
        shot(QStringLiteral("delete-confirmation"));
        close("confirmDialog");
    }

    void arabic()
    {
        _app->language->setLanguage(AppLanguage::ar);
        shot(QStringLiteral("home-arabic"));
        open("menuSheet");
        shot(QStringLiteral("sheet-menu-arabic"));
        close("menuSheet");
        _app->language->setLanguage(AppLanguage::enUS);
    }

    void windowSizes_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrow") << QSize(340, 640);
        QTest::newRow("wide") << QSize(1280, 800);
    }
    void windowSizes()
    {
        QFETCH(QSize, size);
        _app->window->resize(size);
        shot(QStringLiteral("home-") + QLatin1String(QTest::currentDataTag()));
        _app->window->resize(480, 860);
    }
};

QTEST_MAIN(TestHomeGallery)
#include "tst_home_gallery.moc"
