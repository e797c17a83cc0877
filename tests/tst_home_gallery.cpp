/*
 * Drives one running application window through QtTest and saves a picture of each step, checking
 * along the way that popups are opaque and inside the window, that texts are not cut, and that the
 * right details are shown. One fixture is made in initTestCase and shared by all tests, so files,
 * history, language and window size carry over from one to the next. QtTest runs the slots in the
 * order they are declared, and some rely on that: the empty page comes first, and the popup tests
 * need the files that homeWithMixedFiles put there. Tests that change the language, the window
 * size or the save folder put them back at their end. Connection requests come from a real sender
 * or a RawPeer, and are answered through the same HomeScreenState that the page uses.
 */
#include "home_screen_state.h"
#include "transfer_store.h"
#include "window_fixture.h"
#include "wire_protocol.h"

#include <QFile>
#include <QQmlProperty>
#include <QQuickItem>
#include <QtQml/qqml.h>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <memory>

// Renders every state of the Home screen and its sheets and dialogs; with SKIMLANE_GALLERY_DIR
// set, the pictures are kept there.
class TestHomeGallery : public QObject {
    Q_OBJECT

private:
    // Made in initTestCase and destroyed in cleanupTestCase, so the window goes while the QtTest
    // application object still exists.
    std::unique_ptr<WindowFixture> _app;
    // The history store outlives a data row, so this flag keeps the four rows of historySheet from
    // recording the same entries again.
    bool _historyFilled = false;

    HomeScreenState *home() const { return _app->find<HomeScreenState>(); }
    // The method is called by name because sheets do not share one way to open: the guide uses
    // openFresh. A failed QVERIFY here returns from this helper only, so the test is marked as
    // failed but its next line still runs.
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
    // A null picture counts as a failure, so a test with no other check still proves that the
    // window could be rendered.
    void shot(const QString &name) { QVERIFY(!_app->shot(name).isNull()); }
    // Maps to scene coordinates, the ones the window's content uses, so that items with different
    // parents can be compared with each other and with the window's size.
    QRectF sceneRect(const QQuickItem *item) const
    {
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    // What a popup draws, opaque and whole inside the window.
    void verifyInsideWindow(QObject *popup)
    {
        // The background is measured and not the popup itself, because it is the item that is
        // painted and has a colour.
        const auto *background = popup->property("background").value<QQuickItem *>();
        QVERIFY(background);
        QCOMPARE(background->property("color").value<QColor>().alphaF(), 1.0);
        const QRectF box = sceneRect(background);
        // Touching the window's edge is allowed, passing it is not: in a window 560 high, a box at
        // y 300 with height 260 ends at 560 and passes, with height 261 it fails. The message
        // gives the box, since the picture alone does not tell a one-pixel miss.
        QVERIFY2(QRectF(0, 0, _app->window->width(), _app->window->height()).contains(box),
                 qPrintable(QStringLiteral("%1 at %2,%3 %4x%5")
                                .arg(popup->objectName())
                                .arg(box.x())
                                .arg(box.y())
                                .arg(box.width())
                                .arg(box.height())));
    }
    // Texts that show only part of what they hold with nothing that gives the rest: elided
    // without the whole text as their accessible name, or clipped by their box.
    static QStringList cutTexts(QQuickItem *root)
    {
        // Walks the item tree depth first and gathers the offending texts, so one run reports them
        // together and not just the first. A hidden or fully transparent item is skipped with
        // everything below it, as nobody can see those texts.
        QStringList cut;
        for (QQuickItem *child : root->childItems()) {
            if (!child->isVisible() || child->opacity() == 0.0)
                continue;
            // The class is tested by name, which needs no private Qt Quick header, and matches
            // types derived from Text as well.
            if (child->inherits("QQuickText") && !child->property("text").toString().isEmpty()) {
                const QString text = child->property("text").toString();
                // Accessible is an attached property, so QQmlProperty needs the item's QML context
                // to resolve the name. A text without an accessible name reads as empty here, and
                // so is reported if it is truncated.
                const QString name =
                    QQmlProperty(child, QStringLiteral("Accessible.name"), qmlContext(child))
                        .read()
                        .toString();
                // Without elision or wrapping a long text runs past its box into what is beside.
                const bool overflows = child->property("elide").toInt() == 0 &&
                                       child->property("wrapMode").toInt() == 0 &&
                                       child->implicitWidth() > child->width() + 1.0;
                if ((child->property("truncated").toBool() && name != text) || overflows)
                    cut.append(text);
            }
            cut.append(cutTexts(child));
        }
        return cut;
    }
    // List delegates have no QObject parent: they are found through the item tree.
    static QQuickItem *firstShowing(QQuickItem *root, const QString &objectName)
    {
        // Depth first in child order, so with several delegates of the same name the first in the
        // tree wins. Showing means visible and wider than zero; the item may still be scrolled out
        // of view. A match of zero width is not returned, but its children are still searched.
        for (QQuickItem *child : root->childItems()) {
            if (!child->isVisible())
                continue;
            if (child->objectName() == objectName && child->width() > 0)
                return child;
            if (QQuickItem *found = firstShowing(child, objectName))
                return found;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Set before the fixture is made, so that a warning about a file under qrc:/ or a binding
        // loop fails the test while the QML is still loading.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|[Bb]inding loop")));
        _app = std::make_unique<WindowFixture>();
        QVERIFY(_app->window);
        // Pictures and mouse clicks need a window that is on the screen. If a check in
        // initTestCase fails, QtTest does not run the tests after it.
        QVERIFY(QTest::qWaitForWindowExposed(_app->window));
        QVERIFY(home());
    }
    void cleanupTestCase() { _app.reset(); }

    // Has to stay ahead of homeWithMixedFiles, which leaves its files in the list for the rest of
    // the run.
    void homeEmpty()
    {
        QTRY_VERIFY(!home()->isLoadingFiles());
        QTest::qWait(800); // the fade-in
        shot(QStringLiteral("home-empty"));
    }

    void homeWithMixedFiles()
    {
        // Different kinds of file by extension, and a last name long enough to show how a row
        // deals with one that does not fit.
        const QStringList names{
            "holiday.jpg", "talk.mp4",
            "song.mp3",    "invoice.pdf",
            "backup.zip",  "skimlane.apk",
            "notes.txt",   "a very long file name that does not fit on one line.docx"};
        for (const QString &name : names) {
            QFile file(_app->receivedFolder() + QLatin1Char('/') + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The size follows from the length of the name, so rows show different sizes:
            // holiday.jpg has 11 characters and gets 1536 × 12 = 18432 bytes.
            file.write(QByteArray(1536 * (name.size() + 1), 'x'));
            file.close();
            // The file is closed first, so its content is fully written when it is recorded as
            // received.
            _app->recordReceived(file.fileName());
        }
        home()->loadReceivedFiles();
        // Loading may finish later, so the count is polled. It must equal the number of names
        // exactly, which holds only if nothing was in the list before this test.
        QTRY_COMPARE(home()->receivedFileEntries().size(), names.size());
        shot(QStringLiteral("home-list"));
    }

    // A request from someone: one dialog made for it, naming the address and the file count.
    QObject *askedDialog(RawPeer &peer, const QString &header)
    {
        // Although it stands among the slots, QtTest does not run this as a test, since it takes
        // parameters and returns a value. The peer belongs to the caller and must outlive the
        // question: when its connection drops, the dialog goes too.
        if (!peer.connectTo(_app->config.transferPort)) {
            return nullptr;
        }
        peer.send(WireProtocol::buildFirstFlight(header));
        QObject *dialog = nullptr;
        // The dialog does not exist until the request arrives, so it is looked up anew on each
        // poll. It counts only once its opened property is true, so pictures and measurements do
        // not catch it half open.
        const bool opened = QTest::qWaitFor([&] {
            dialog = _app->find(QStringLiteral("requestDialog"));
            return dialog && dialog->property("opened").toBool();
        });
        // Null covers a failed connection as well as a dialog that did not open in time; callers
        // check it before going on.
        return opened ? dialog : nullptr;
    }

    void requestDialog()
    {
        const auto sender = _app->makeSender();
        const QString source = _app->homePath(QStringLiteral("report.pdf"));
        writeRandomFile(source, 1000);
        // One file is sent but a count of 3 is passed along with it, and the dialog must show that
        // announced count, as it asks before the files have come.
        QVERIFY(sender->sendFile(source, QStringLiteral("127.0.0.1"), 3, QStringLiteral("9-9"), 1));
        QObject *dialog = nullptr;
        // The assignment inside the condition is intended: each retry looks the dialog up again,
        // and the pointer is tested before it is used.
        QTRY_VERIFY((dialog = _app->find(QStringLiteral("requestDialog"))) &&
                    dialog->property("opened").toBool());
        // Under the sentence: where the request comes from and how many files it announces.
        QCOMPARE(_app->find(QStringLiteral("requestDetails"))->property("text").toString(),
                 QStringLiteral("127.0.0.1 · 3 files"));
        shot(QStringLiteral("request-dialog"));
        // The request has to be answered before the test ends, or its dialog would still lie over
        // the pictures of the next one.
        home()->answerRequest(false);
        QTRY_VERIFY(!_app->find(QStringLiteral("requestDialog")));
    }

    // A name of any length shows a line or two of it, the address and the count stay in sight,
    // the dialog inside the window; the screen reader gets the whole name.
    void requestDialogOfAHugeName_data()
    {
        QTest::addColumn<int>("length");
        QTest::newRow("5000 characters") << 5000;
        QTest::newRow("64000 characters") << 64000;
    }
    void requestDialogOfAHugeName()
    {
        QFETCH(int, length);
        _app->window->resize(360, 560);
        QString name;
        // The pieces are numbered, so no part of the name repeats and a shortened text cannot pass
        // for another part of it. The loop overshoots and truncate trims: for 5000, ten pieces of
        // 14 characters, ninety of 15 and 220 of 16 make 5010, cut to 5000.
        for (int i = 0; name.size() < length; ++i) {
            name += QStringLiteral("verylongname%1 ").arg(i);
        }
        name.truncate(length);
        RawPeer peer;
        QObject *const dialog = askedDialog(peer, name);
        QVERIFY(dialog);
        verifyInsideWindow(dialog);
        auto *const details = _app->find<QQuickItem>(QStringLiteral("requestDetails"));
        // The header holds only the name and announces no count, and the dialog then speaks of one
        // file.
        QCOMPARE(details->property("text").toString(), QStringLiteral("127.0.0.1 · 1 file"));
        const QRectF detailsBox = sceneRect(details);
        QVERIFY(detailsBox.bottom() <= _app->window->height());
        auto *const message = _app->find<QQuickItem>(QStringLiteral("requestMessage"));
        // The visible label must hold a short form and not the whole name laid out and clipped;
        // the full name is checked on the question object in the next line.
        QVERIFY(message->property("text").toString().size() < 200);
        QCOMPARE(dialog->property("question").value<QObject *>()->property("senderInFull"), name);
        // The whole name, bounded, for the mouse, in the label's own plain-text tooltip.
        QCOMPARE(message->property("toolTipText").toString(), name.left(1000));
        QVERIFY(message->property("showsLess").toBool());
        shot(QStringLiteral("request-dialog-long-name-") + QString::number(length));
        home()->answerRequest(false);
        QTRY_VERIFY(!_app->find(QStringLiteral("requestDialog")));
        _app->window->resize(480, 860);
    }

    // The received-files folder went: the dialog says so and offers another or the default;
    // Accept waits until one can take the files.
    void requestDialogOfAnUnusableFolder()
    {
        // The engine is shared with the other tests, so its folder is remembered here and set
        // again at the end.
        const QString before = _app->engine->saveDirectory();
        // Changed before the request comes in, so that the dialog meets the problem as it opens.
        // The test itself does not create this folder.
        _app->engine->setSaveDirectory(_app->homePath(QStringLiteral("gone")));
        RawPeer peer;
        QObject *const dialog = askedDialog(peer, QStringLiteral("ann"));
        QVERIFY(dialog);
        auto *const problem = _app->find<QQuickItem>(QStringLiteral("requestFolderProblem"));
        QVERIFY(problem);
        // The problem text has to name the folder, so the user can tell which one is meant; on
        // failure the whole text is printed.
        QVERIFY2(problem->property("text").toString().contains(QStringLiteral("gone")),
                 qPrintable(problem->property("text").toString()));
        verifyInsideWindow(dialog);
        shot(QStringLiteral("request-dialog-folder-unusable"));
        // The request is refused before the folder is restored, so the dialog is not left open
        // while the folder changes under it.
        home()->answerRequest(false);
        QTRY_VERIFY(!_app->find(QStringLiteral("requestDialog")));
        _app->engine->setSaveDirectory(before);
    }

    // The sender gives up while the dialog asks: the dialog goes and a note says why.
    void requestDialogEndsWithItsRequest()
    {
        RawPeer peer;
        QVERIFY(askedDialog(peer, QStringLiteral("gone")));
        // abort drops the connection at once, without an answer from this side, as when the sender
        // disappears.
        peer.socket.abort();
        QTRY_VERIFY(!_app->find(QStringLiteral("requestDialog")));
        QObject *const snackBar = _app->find(QStringLiteral("snackBar"));
        QTRY_VERIFY(snackBar->property("opened").toBool());
        // Compares the English wording, so this test relies on the language being English when it
        // starts.
        QCOMPARE(snackBar->property("text").toString(),
                 QStringLiteral("The connection request expired."));
        shot(QStringLiteral("request-ended"));
        // Closed by hand so the note does not appear in the pictures that follow.
        QVERIFY(QMetaObject::invokeMethod(snackBar, "close"));
    }

    void sheets_data()
    {
        // The method is a column of its own because the guide opens through openFresh and the
        // others through open.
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
        // The byte arrays made by toLatin1 live until the end of the whole statement, so the
        // pointers stay valid during the call.
        open(sheet.toLatin1().constData(), method.toLatin1().constData());
        shot(QStringLiteral("sheet-") + QLatin1String(QTest::currentDataTag()));
        close(sheet.toLatin1().constData());
    }

    // The History sheet with a batch of each kind, the requests that never became a transfer
    // and a failure, in English and Arabic, wide and at 360×640.
    void historySheet_data()
    {
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QSize>("size");
        // An empty QSize is invalid and stands for leaving the window at the size it has.
        QTest::newRow("en") << AppLanguage::enUS << QSize();
        QTest::newRow("ar") << AppLanguage::ar << QSize();
        QTest::newRow("en-360x640") << AppLanguage::enUS << QSize(360, 640);
        QTest::newRow("ar-360x640") << AppLanguage::ar << QSize(360, 640);
    }
    void historySheet()
    {
        QFETCH(AppLanguage, language);
        QFETCH(QSize, size);
        TransferStore &store = _app->engine->store();
        // std::exchange returns the old value and sets the flag in one step, so only the first
        // data row to run gets in here.
        if (!std::exchange(_historyFilled, true)) {
            // Taken once for all entries, so the distances between them are exact and their order
            // does not depend on how long recording takes.
            const QDateTime now = QDateTime::currentDateTimeUtc();
            const QString photo = _app->receivedFolder() + QStringLiteral("/beach.jpg");
            // Opening for writing creates an empty file, and the temporary QFile closes it again
            // at once. Entries with this path point to something that exists, while the failed
            // video below points to a place that does not.
            QFile(photo).open(QIODevice::WriteOnly);
            const auto row = [&](HistoryEntry::Direction direction, HistoryEntry::Result result,
                                 const QString &batch, const QString &name, const QString &path,
                                 qint64 size, int minutesAgo, const QString &error = {}) {
                // minutesAgo counts back from now: 90 gives a time 5400 seconds earlier. The peer
                // is the same for all entries, so batches are told apart by their batch id alone.
                store.record({.time = now.addSecs(-60 * minutesAgo),
                              .direction = direction,
                              .result = result,
                              .error = error,
                              .peerName = QStringLiteral("Studio PC"),
                              .peerAddress = QStringLiteral("192.168.1.20"),
                              .batchId = batch,
                              .fileName = name,
                              .path = path,
                              .size = size});
            };
            using D = HistoryEntry::Direction;
            using R = HistoryEntry::Result;
            // The first two entries share batch 1-0, one completed and one failed, so one batch
            // has a mixed outcome. The ids 2-0 to 6-0 have a single entry each.
            row(D::sent, R::completed, "1-0", "report.pdf", photo, 2'400'000, 90);
            row(D::sent, R::failed, "1-0", "holiday-video.mp4", "/nowhere/holiday-video.mp4",
                734'003'200, 89, "SocketException: Connection reset by peer");
            row(D::received, R::completed, "2-0", "beach.jpg", photo, 5'200'000, 60);
            row(D::received, R::failed, "3-0", "notes.txt", {}, 1200, 45,
                "EOFException: Unexpected EOF");
            // Refused, busy and timed-out requests have no file, so name and path stay empty and
            // the size is 0.
            row(D::received, R::refused, "4-0", {}, {}, 0, 30);
            row(D::received, R::busy, "5-0", {}, {}, 0, 20);
            row(D::received, R::timedOut, "6-0", {}, {}, 0, 10);
        }
        const QSize before = _app->window->size();
        if (size.isValid()) {
            _app->window->resize(size);
            QTRY_COMPARE(_app->window->size(), size);
        }
        _app->language->setLanguage(language);
        QObject *const sheet = _app->find(QStringLiteral("historySheet"));
        // A guard, because a failing check below returns early and the next data row still needs a
        // closed sheet, English and the former size. It is set up before the sheet opens, so a
        // failure to open is covered too. The sheet is closed first, so it is gone before language
        // and size change.
        const auto restore = qScopeGuard([&] {
            close("historySheet");
            QTRY_VERIFY(!sheet->property("visible").toBool());
            _app->language->setLanguage(AppLanguage::enUS);
            _app->window->resize(before);
        });
        open("historySheet");
        QTRY_VERIFY(sheet->property("opened").toBool());
        shot(QStringLiteral("sheet-history-") + QLatin1String(QTest::currentDataTag()));
        verifyInsideWindow(sheet);
        auto *const content = sheet->property("contentItem").value<QQuickItem *>();
        // Batches and their buttons are list delegates, so they are searched through the visual
        // tree from the sheet's content.
        QVERIFY(firstShowing(content, QStringLiteral("historyBatch-0")));
        QVERIFY(firstShowing(content, QStringLiteral("sendAgainButton")));
        QVERIFY(firstShowing(content, QStringLiteral("openFolderButton")));
    }

    // The menu's name row and the dialog that renames the device, with a name it refuses.
    void deviceName()
    {
        open("menuSheet");
        QObject *const menu = _app->find(QStringLiteral("menuSheet"));
        QTRY_VERIFY(menu->property("opened").toBool());
        QCOMPARE(menu->property("deviceName").toString(), _app->engine->getDeviceName());
        shot(QStringLiteral("sheet-menu-name"));
        close("menuSheet");
        open("deviceNameDialog");
        QObject *const field = _app->find(QStringLiteral("deviceNameField"));
        QVERIFY(field);
        // Setting the text stands in for typing. The colon is what makes the name refused, with
        // the message for a separator in the name.
        field->setProperty("text", QStringLiteral("studio:pc"));
        QTRY_COMPARE(_app->find(QStringLiteral("deviceNameDialog"))->property("problem").toString(),
                     _app->context->tr(QStringLiteral("device_name_separator")));
        // The reason alone is not enough: saving must be blocked as well. The dialog is then
        // closed without saving, so the device keeps its name for later tests.
        QVERIFY(!_app->find(QStringLiteral("saveButton"))->property("enabled").toBool());
        shot(QStringLiteral("device-name-refused"));
        close("deviceNameDialog");
    }

    void deleteConfirmation()
    {
        QObject *const dialog = _app->find(QStringLiteral("confirmDialog"));
        // The dialog has no fixed text of its own here; title and message are set before it opens,
        // with the file name filled into the translated sentence. Nothing is confirmed, so
        // holiday.jpg stays in the list.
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
        // Later tests start from English, so the language is put back once the menu has been told
        // to close.
        _app->language->setLanguage(AppLanguage::enUS);
    }

    // Each menu and dialog over the Home page, at the usual sizes and the window's smallest, in
    // English, Arabic and German (long words): opaque, inside the window, no menu item cut off,
    // and each menu beside its button, on the side the row ends on.
    void popupsOverPage_data()
    {
        QTest::addColumn<QString>("popup");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<AppLanguage>("language");
        const QList<std::pair<const char *, QSize>> sizes{
            {"1280x800", {1280, 800}}, {"360x640", {360, 640}}, {"360x560", {360, 560}}};
        const QList<std::pair<const char *, AppLanguage>> languages{
            {"en", AppLanguage::enUS}, {"ar", AppLanguage::ar}, {"de", AppLanguage::de}};
        // Four popups, three sizes and three languages make 36 rows. The tag, such as
        // rowMenu-360x560-ar, also names the picture.
        for (const char *popup : {"rowMenu", "listMenu", "confirmDialog", "requestDialog"}) {
            for (const auto &[sizeName, size] : sizes) {
                for (const auto &[languageName, language] : languages) {
                    QTest::addRow("%s-%s-%s", popup, sizeName, languageName)
                        << QString::fromLatin1(popup) << size << language;
                }
            }
        }
    }
    void popupsOverPage()
    {
        QFETCH(QString, popup);
        QFETCH(QSize, size);
        QFETCH(AppLanguage, language);
        // Without files there is no row and so no row menu: this fails when the test is run alone,
        // without homeWithMixedFiles before it.
        QVERIFY(!home()->receivedFileEntries().isEmpty());
        _app->language->setLanguage(language);
        _app->window->resize(size);
        QTRY_COMPARE(_app->window->size(), size);
        QTest::qWait(500); // the list lays itself out anew

        QObject *shown = nullptr;
        QQuickItem *list = nullptr;
        // Declared at function level so that the connection lasts until the request is answered at
        // the end, not just for the branch that opens it.
        RawPeer requester;
        qreal top = 0;
        const bool menu = popup.endsWith(QLatin1String("Menu"));
        if (menu) {
            QQuickItem *const button =
                firstShowing(_app->window->contentItem(), popup == QLatin1String("rowMenu")
                                                              ? QStringLiteral("rowMoreButton")
                                                              : QStringLiteral("listMoreButton"));
            QVERIFY(button);
            // The smallest window shows the rows below the fold: the list scrolls to the first.
            list = button->parentItem();
            // Climbs from the button to the nearest scrolling ancestor, whose contentY decides
            // where the button appears.
            while (list && !list->inherits("QQuickFlickable"))
                list = list->parentItem();
            QVERIFY(list);
            top = list->property("contentY").toReal();
            // How far to scroll so that one button height stays free below the button. With the
            // window 560 high, a button 40 high ending at 600 gives 600 - 560 + 40 = 80, and after
            // scrolling it ends at 520. Zero or less means there is room already.
            if (const qreal below = sceneRect(button).bottom() - size.height() + button->height();
                below > 0) {
                list->setProperty("contentY", list->property("contentY").toReal() + below);
                QTRY_VERIFY(sceneRect(button).bottom() < size.height());
            }
            // A real click at the button's centre, so the menu opens the way a user opens it and
            // takes its position from that button. Scene and window coordinates are the same here.
            QTest::mouseClick(_app->window, Qt::LeftButton, {},
                              sceneRect(button).center().toPoint());
            QTest::mouseMove(_app->window, QPoint(0, 0)); // no tooltip over the picture
            // Searched below the clicked button and not in the whole application, so that another
            // row's menu of the same name cannot be taken for it.
            shown = button->findChild<QObject *>(popup);
            QVERIFY(shown);
            QTRY_VERIFY(shown->property("opened").toBool());
            shot(QStringLiteral("popup-") + QLatin1String(QTest::currentDataTag()));
            const int count = shown->property("count").toInt();
            QCOMPARE(count, 2);
            for (int index = 0; index < count; ++index) {
                QQuickItem *item = nullptr;
                // itemAt is reached through the meta-object, as the menu is known here only as a
                // QObject.
                QVERIFY(QMetaObject::invokeMethod(shown, "itemAt", Q_RETURN_ARG(QQuickItem *, item),
                                                  Q_ARG(int, index)));
                QVERIFY(item);
                const auto *text = item->property("contentItem").value<QQuickItem *>();
                QVERIFY2(!text->property("truncated").toBool(),
                         qPrintable(text->property("text").toString()));
            }
            // Under the button (over it, where the window has no room below), on the side the row
            // ends on.
            const QRectF menuBox = sceneRect(shown->property("background").value<QQuickItem *>());
            const QRectF buttonBox = sceneRect(button);
            // One pixel of overlap is allowed for fractional positions. For a button from 500 to
            // 540, the menu must start at 539 or lower down, or end at 501 or higher up.
            QVERIFY(menuBox.top() >= buttonBox.bottom() - 1 ||
                    menuBox.bottom() <= buttonBox.top() + 1);
            // In the mirrored Arabic layout the row ends on the left, so the left edges must meet;
            // otherwise the right ones. Rounding keeps fractions of a pixel from failing the
            // comparison.
            if (language == AppLanguage::ar)
                QCOMPARE(qRound(menuBox.left()), qRound(buttonBox.left()));
            else
                QCOMPARE(qRound(menuBox.right()), qRound(buttonBox.right()));
        } else if (popup == QLatin1String("confirmDialog")) {
            shown = _app->find(popup);
            QVERIFY(shown);
            shown->setProperty("title", _app->context->tr(QStringLiteral("delete_permanent_title")));
            shown->setProperty("message",
                               _app->context->tr(QStringLiteral("delete_single_confirm"),
                                                 {{"name", "holiday.jpg"}}));
            QVERIFY(QMetaObject::invokeMethod(shown, "open"));
            QTRY_VERIFY(shown->property("opened").toBool());
            shot(QStringLiteral("popup-") + QLatin1String(QTest::currentDataTag()));
        } else {
            shown = askedDialog(requester, QStringLiteral("Ann's laptop|B:p-1|C:3|I:1"));
            QVERIFY(shown);
            shot(QStringLiteral("popup-") + QLatin1String(QTest::currentDataTag()));
        }
        // Measured while the popup is still open, for all four kinds, before the branches below
        // close it each in its own way.
        verifyInsideWindow(shown);
        if (menu) {
            QTest::keyClick(_app->window, Qt::Key_Escape);
            QTRY_VERIFY(!shown->property("visible").toBool());
            QVERIFY(list);
            // Puts the list back where it was, so the next data row does not start from a scrolled
            // page.
            list->setProperty("contentY", top);
        } else if (popup == QLatin1String("requestDialog")) {
            // A request dialog is ended by answering the request, after which the object itself is
            // gone; the menus and the confirmation dialog remain and only become invisible.
            home()->answerRequest(false);
            QTRY_VERIFY(!_app->find(QStringLiteral("requestDialog")));
        } else {
            QVERIFY(QMetaObject::invokeMethod(shown, "close"));
            QTRY_VERIFY(!shown->property("visible").toBool());
        }
        _app->language->setLanguage(AppLanguage::enUS);
        _app->window->resize(480, 860);
    }

    // The window's smallest size in every language: every label wraps or, where it ends with an
    // ellipsis, carries its whole text for screen readers (and a tooltip). German and Arabic,
    // the longest and the right-to-left one, are kept as pictures.
    void smallestWindowInEveryLanguage()
    {
        _app->window->resize(360, 560);
        QTRY_COMPARE(_app->window->size(), QSize(360, 560));
        // One test for all languages, so the failure message begins with the language code to tell
        // which one has the cut texts.
        for (const AppLanguage language : AppLanguages::all()) {
            _app->language->setLanguage(language);
            QTest::qWait(50);
            // The picture is thrown away: grabbing makes the window lay out and render now, so the
            // truncated flags read next belong to the new language.
            _app->window->grabWindow();
            const QStringList cut = cutTexts(_app->window->contentItem());
            QVERIFY2(cut.isEmpty(), qPrintable(AppLanguages::code(language) + QLatin1String(": ") +
                                               cut.join(QLatin1String(" | "))));
            if (language == AppLanguage::de || language == AppLanguage::ar) {
                shot(QStringLiteral("home-360x560-") + AppLanguages::code(language));
            }
        }
        _app->language->setLanguage(AppLanguage::enUS);
        _app->window->resize(480, 860);
    }

    // The received-files folder picker: the application's dialog frame, opaque and inside the
    // window, listing folders.
    void folderPicker_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<AppLanguage>("language");
        // One row at the normal size in English, and one joining the smallest size with the
        // right-to-left layout.
        QTest::newRow("480x860-en") << QSize(480, 860) << AppLanguage::enUS;
        QTest::newRow("360x560-ar") << QSize(360, 560) << AppLanguage::ar;
    }
    void folderPicker()
    {
        QFETCH(QSize, size);
        QFETCH(AppLanguage, language);
        _app->language->setLanguage(language);
        _app->window->resize(size);
        QTRY_COMPARE(_app->window->size(), size);
        open("folderDialog");
        QObject *const dialog = _app->find(QStringLiteral("folderDialog"));
        QTRY_VERIFY(dialog->property("opened").toBool());
        verifyInsideWindow(dialog);
        shot(QStringLiteral("folder-picker-") + QLatin1String(QTest::currentDataTag()));
        close("folderDialog");
        // Waits until the dialog is really gone, since language and size change next and the
        // following test draws the bare page.
        QTRY_VERIFY(!dialog->property("visible").toBool());
        _app->language->setLanguage(AppLanguage::enUS);
        _app->window->resize(480, 860);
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
        // The files recorded earlier are still listed, so these pictures show how the rows use a
        // narrow and a wide page.
        shot(QStringLiteral("home-") + QLatin1String(QTest::currentDataTag()));
        _app->window->resize(480, 860);
    }
};

// Supplies main, which creates the application object and runs the slots. The class is declared in
// a .cpp file, so its moc output has to be included below it.
QTEST_MAIN(TestHomeGallery)
#include "tst_home_gallery.moc"
