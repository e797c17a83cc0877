/*
 * Brings a real Send page into one state after another and takes a picture of each, checking along
 * the way that dialogs fit the window and that transfers end as arranged. Each test has its own
 * SendScreenWindow, made in init() and dropped in cleanup(), whose state object the tests drive in
 * place of a user. Files are written to disk first and then added by URL, and devices are made
 * known through hear(). Tests that transfer set up receivers on loopback, at the window's
 * configured port, before they call startTransfer(), and wait for the run to end before they
 * return.
 */
#include "loopback_receivers.h"
#include "send_screen_window.h"

#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QRegularExpression>

// Draws the Send screen in each of its states, offscreen, and saves each frame as a PNG in the
// folder named by SKIMLANE_GALLERY_DIR (nothing is saved when it is unset). Any QML warning
// fails the test.
class TestSendScreenGallery : public QObject {
    Q_OBJECT

    std::unique_ptr<SendScreenWindow> _screen;

    // Writes files of the given sizes with random content, named relative to the window's home
    // path, and returns their URLs in the same order. Writing alone adds nothing to the page: that
    // takes addDroppedUrls().
    QList<QUrl> writeFiles(const QList<std::pair<QString, qint64>> &files)
    {
        QList<QUrl> urls;
        for (const auto &[name, size] : files) {
            const QString path = _screen->homePath(name);
            // A name may contain folders, such as "Holiday 2026/video/sunset.mp4", which have to
            // exist before the file can be written.
            QDir().mkpath(QFileInfo(path).path());
            writeRandomFile(path, size);
            urls.append(QUrl::fromLocalFile(path));
        }
        return urls;
    }

    // The usual batch of three files, 50,912,800 bytes in all, added the way a drop is, so that no
    // file dialog is involved.
    void addFiles()
    {
        _screen->state->addDroppedUrls(writeFiles({{"Holiday photos 2026.zip", 48'500'000},
                                                   {"Quarterly report.pdf", 2'400'000},
                                                   {"notes.txt", 12'800}}));
    }

    // QVERIFY returns from this helper alone: a picture that could not be taken marks the test as
    // failed, but the calling test runs on.
    void shoot(const QString &name)
    {
        QVERIFY(!_screen->shot(QStringLiteral("send-") + name).isNull());
    }

    // Runs the event loop until the transfer is over, however it ended, and returns false after 30
    // seconds. Callers that care about the outcome check the status themselves. A state with
    // nothing running counts as ended, so call it after startTransfer().
    bool waitForEnd()
    {
        return QTest::qWaitFor([&] { return !_screen->state->isTransferring(); }, 30000);
    }

private Q_SLOTS:
    void init()
    {
        // Set before the window is made, so that warnings from loading the QML count too. Qt Test
        // forgets the pattern after each test function, which is why it is set here and not once
        // for the whole class.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
        _screen = std::make_unique<SendScreenWindow>();
        QVERIFY(_screen->isReady());
    }
    void cleanup() { _screen.reset(); }

    void empty() { shoot(QStringLiteral("empty")); }

    void filesAndTwoDevicesSelected()
    {
        addFiles();
        QVERIFY(_screen->hear({{"Studio_iMac", "10.0.0.21"}, {"Ann's_laptop", "10.0.0.34"}}));
        _screen->state->toggleSelectAll();
        // Makes sure that the toggle selected both devices, since the picture is meant to show
        // them so.
        QCOMPARE(_screen->state->deviceList().selected().size(), 2);
        shoot(QStringLiteral("files-two-devices"));
    }

    // The application's own file dialog over the page, every file of the folder chosen, at the
    // window's usual sizes and in a right-to-left language: opaque and inside the window.
    void fileDialog_data()
    {
        // The row names end up in the names of the pictures, so they have to be unique and fit for
        // a file name.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<AppLanguage>("language");
        QTest::newRow("480x1000-en") << QSize(480, 1000) << AppLanguage::enUS;
        QTest::newRow("1280x800-en") << QSize(1280, 800) << AppLanguage::enUS;
        QTest::newRow("360x640-en") << QSize(360, 640) << AppLanguage::enUS;
        QTest::newRow("1280x800-ar") << QSize(1280, 800) << AppLanguage::ar;
        QTest::newRow("360x640-ar") << QSize(360, 640) << AppLanguage::ar;
    }
    void fileDialog()
    {
        QFETCH(QSize, size);
        QFETCH(AppLanguage, language);
        _screen->language->setLanguage(language);
        _screen->window->resize(size);
        // A resize may take effect later, and the checks on the dialog's box below hold only once
        // the window has its new size.
        QTRY_COMPARE(_screen->window->size(), size);
        addFiles();
        _screen->state->pickFiles();
        auto *chooser = _screen->page->findChild<QObject *>(QStringLiteral("fileChooser"));
        QVERIFY(chooser);
        // A popup reports "opened" when its opening animation is over, so the box is not measured
        // halfway.
        QTRY_VERIFY(chooser->property("opened").toBool());
        QVERIFY(QMetaObject::invokeMethod(chooser, "chooseAll"));
        // The three and the settings file the language went into.
        const QDir home = QFileInfo(_screen->homePath(QStringLiteral("notes.txt"))).dir();
        // The expected number is read from the disk, so it follows whatever the folder holds.
        // QDir::Files leaves out folders and hidden files.
        QCOMPARE(chooser->property("chosenFiles").toList().size(),
                 home.entryList(QDir::Files).size());
        const auto *frame = chooser->property("background").value<QQuickItem *>();
        QVERIFY(frame);
        // Full opacity: the page must not show through the dialog.
        QCOMPARE(frame->property("color").value<QColor>().alphaF(), 1.0);
        // The frame's own coordinates start at its corner; mapped to the scene they can be
        // compared with the window, whose corner is 0, 0.
        const QRectF box = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        QVERIFY(QRectF(0, 0, size.width(), size.height()).contains(box));
        // A collapsed dialog would also lie inside the window, so it must take up more than half
        // of each side: at 360x640, wider than 180 and higher than 320.
        QVERIFY(box.width() > size.width() / 2 && box.height() > size.height() / 2);
        shoot(QStringLiteral("file-dialog-") + QLatin1String(QTest::currentDataTag()));
    }

    // Also at the window's smallest size, in a long language: the dialog fits, with no binding
    // loop between its width and its wrapped text.
    void deleteAfterSendConfirmation_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<AppLanguage>("language");
        QTest::newRow("480x1000-en") << QSize(480, 1000) << AppLanguage::enUS;
        QTest::newRow("360x560-de") << QSize(360, 560) << AppLanguage::de;
        QTest::newRow("360x560-ar") << QSize(360, 560) << AppLanguage::ar;
    }
    void deleteAfterSendConfirmation()
    {
        QFETCH(QSize, size);
        QFETCH(AppLanguage, language);
        _screen->language->setLanguage(language);
        _screen->window->resize(size);
        QTRY_COMPARE(_screen->window->size(), size);
        addFiles();
        auto *confirm =
            _screen->page->findChild<QObject *>(QStringLiteral("deleteAfterSendConfirm"));
        QVERIFY(confirm);
        // Opened directly and not by way of the page's controls, so this covers how the dialog
        // looks, not what leads to it or what its answer does.
        QVERIFY(QMetaObject::invokeMethod(confirm, "open"));
        QTRY_VERIFY(confirm->property("opened").toBool());
        const auto *frame = confirm->property("background").value<QQuickItem *>();
        const QRectF box = frame->mapRectToScene(QRectF(0, 0, frame->width(), frame->height()));
        QVERIFY(QRectF(0, 0, size.width(), size.height()).contains(box));
        const QString tag = QLatin1String(QTest::currentDataTag());
        // The first row's picture has the plain name; the others add their tag, as in
        // "delete-after-send-confirm-360x560-de".
        shoot(tag == QLatin1String("480x1000-en")
                  ? QStringLiteral("delete-after-send-confirm")
                  : QStringLiteral("delete-after-send-confirm-") + tag);
    }

    // The address is just typed in and no transfer starts, so no receiver is needed.
    void manualMode()
    {
        addFiles();
        _screen->state->setManualIp(true);
        _screen->state->setIpText(QStringLiteral("192.168.1.15"));
        shoot(QStringLiteral("manual"));
    }

    void runningWithTwoReceivers()
    {
        // Both receivers use the same port and differ in their loopback address. The devices heard
        // below carry these addresses, which is how the transfer finds them.
        SlowReceiver first(QStringLiteral("127.0.0.1"), _screen->config.transferPort);
        SlowReceiver second(QStringLiteral("127.0.0.2"), _screen->config.transferPort);
        QVERIFY(first.listening && second.listening);
        addFiles();
        QVERIFY(_screen->hear({{"Studio_iMac", "127.0.0.1"}, {"Ann's_laptop", "127.0.0.2"}}));
        _screen->state->toggleSelectAll();
        _screen->state->startTransfer();
        // Waits for progress above 0 as well as for the status, so that the picture shows a run
        // with bytes already sent.
        QVERIFY(QTest::qWaitFor([&] {
            return _screen->state->progress().status() == TransferStatus::transferring &&
                   _screen->state->progress().progress() > 0;
        }));
        shoot(QStringLiteral("running"));
        _screen->state->cancelTransfer();
        // Taken before the wait for the end, to catch the page as it looks right after the cancel.
        shoot(QStringLiteral("cancelled"));
        // Lets the run wind down while the receivers and the window still exist; the receivers go
        // when this function returns.
        QVERIFY(waitForEnd());
    }

    void oneFailedFile()
    {
        Receiver healthy(QStringLiteral("127.0.0.1"), _screen->config.transferPort, true);
        Receiver refusing(QStringLiteral("127.0.0.2"), _screen->config.transferPort, false);
        // The first file is refused: the batch's one question.
        refusing.answers = {false};
        QVERIFY(healthy.listening && refusing.listening);
        addFiles();
        QVERIFY(_screen->hear({{"Studio_iMac", "127.0.0.1"}, {"Ann's_laptop", "127.0.0.2"}}));
        _screen->state->toggleSelectAll();
        _screen->state->startTransfer();
        QVERIFY(waitForEnd());
        // One refusing receiver is enough to make the whole run end as an error, although the
        // other one accepts.
        QCOMPARE(_screen->state->progress().status(), TransferStatus::error);
        shoot(QStringLiteral("failed-file"));
    }

    // A folder whose send the receiver stopped at its third file: one row that says how many of
    // its files were sent and how many failed, at the usual width and the narrowest, in a long
    // language and a right-to-left one.
    void folderPartlySent_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<AppLanguage>("language");
        QTest::newRow("480x1000-en") << QSize(480, 1000) << AppLanguage::enUS;
        QTest::newRow("360x900-de") << QSize(360, 900) << AppLanguage::de;
        QTest::newRow("360x900-ar") << QSize(360, 900) << AppLanguage::ar;
    }
    void folderPartlySent()
    {
        QFETCH(QSize, size);
        QFETCH(AppLanguage, language);
        _screen->language->setLanguage(language);
        _screen->window->resize(size);
        QTRY_COMPARE(_screen->window->size(), size);
        Receiver receiver(QStringLiteral("127.0.0.1"), _screen->config.transferPort, true);
        QVERIFY(receiver.listening);
        bool stopped = false;
        QObject::connect(receiver.engine.get(), &TransferService::transferEvents,
                         receiver.engine.get(), [&](const TransferEvent &event) {
                             // The third file can report progress many times; the flag makes the
                             // cancel happen once. currentIndex counts from 1.
                             if (!stopped && event.status == TransferStatus::transferring &&
                                 event.currentIndex == 3) {
                                 stopped = true;
                                 receiver.engine->cancelReceive();
                             }
                         });
        // The returned URLs are not used: the folder itself is added below as a single URL, so
        // that its four files form one row.
        writeFiles({{"Holiday 2026/beach.jpg", 2'100'000},
                    {"Holiday 2026/dunes.jpg", 1'800'000},
                    {"Holiday 2026/video/sunset.mp4", 16'000'000},
                    {"Holiday 2026/video/waves.mp4", 9'000'000}});
        QList<QUrl> urls{QUrl::fromLocalFile(_screen->homePath(QStringLiteral("Holiday 2026")))};
        urls += writeFiles({{"notes.txt", 12'800}});
        _screen->state->addDroppedUrls(urls);
        QVERIFY(_screen->hear({{"Studio_iMac", "127.0.0.1"}}));
        _screen->state->startTransfer();
        QVERIFY(waitForEnd());
        // A run in which the cancel never came would end as well and give a picture of the wrong
        // state.
        QVERIFY(stopped);
        // One row for the folder and one for notes.txt, though five files are in the batch.
        QCOMPARE(_screen->state->files()->rowCount(), 2);
        shoot(QStringLiteral("folder-partly-sent-") + QLatin1String(QTest::currentDataTag()));
    }

    void completed()
    {
        Receiver receiver(QStringLiteral("127.0.0.1"), _screen->config.transferPort, true);
        addFiles();
        QVERIFY(_screen->hear({{"Studio_iMac", "127.0.0.1"}}));
        // One device was heard and no selection is made, unlike in the tests with two devices.
        _screen->state->startTransfer();
        QVERIFY(waitForEnd());
        // waitForEnd() is also true after a failure, so success is checked on its own.
        QCOMPARE(_screen->state->progress().status(), TransferStatus::completed);
        shoot(QStringLiteral("completed"));
    }

    // A long batch: the list shows some rows and scrolls for the rest, the total and the switch
    // below it.
    void manyFiles_data()
    {
        QTest::addColumn<AppLanguage>("language");
        // Down presses with the keys in the list: its ring, the list following.
        QTest::addColumn<int>("downs");
        QTest::newRow("english") << AppLanguage::enUS << 0;
        QTest::newRow("english-keys") << AppLanguage::enUS << 8;
        QTest::newRow("arabic") << AppLanguage::ar << 0;
    }
    void manyFiles()
    {
        QFETCH(const AppLanguage, language);
        QFETCH(const int, downs);
        _screen->language->setLanguage(language);
        QList<std::pair<QString, qint64>> files;
        for (int i = 1; i <= 120; ++i) {
            // Numbers are padded to three digits, "Scan 001" to "Scan 120", so sorting by name
            // keeps their order. The sizes grow from 1000 to 120,000 bytes, 7,260,000 in all.
            files.append({QStringLiteral("Scan %1 of the archive.pdf").arg(i, 3, 10, QChar(u'0')),
                          1000 * i});
        }
        _screen->state->addDroppedUrls(writeFiles(files));
        QVERIFY(_screen->hear({{"Studio_iMac", "10.0.0.21"}, {"Ann's_laptop", "10.0.0.34"}}));
        if (downs > 0) {
            // The list may not exist right after the files are added, so wait for it before taking
            // the pointer.
            QTRY_VERIFY(_screen->page->findChild<QQuickItem *>(QStringLiteral("fileList")));
            auto *list = _screen->page->findChild<QQuickItem *>(QStringLiteral("fileList"));
            // Focus arrives as if by the Tab key, since Qt Quick tells keyboard focus from other
            // focus by this reason and the ring belongs to the former.
            list->forceActiveFocus(Qt::TabFocusReason);
            for (int i = 0; i < downs; ++i) {
                QTest::keyClick(_screen->window, Qt::Key_Down);
            }
            // From row 0, eight presses lead to index 8, the ninth row.
            QTRY_COMPARE(list->property("currentIndex").toInt(), downs);
            // The list glides to the row.
            QTest::qWait(500);
        }
        shoot(QStringLiteral("many-files-") + QString::fromLatin1(QTest::currentDataTag()));
    }

    void arabic()
    {
        // Set before files and devices are added, so that their rows are first built in the
        // right-to-left language.
        _screen->language->setLanguage(AppLanguage::ar);
        addFiles();
        QVERIFY(_screen->hear({{"Studio_iMac", "10.0.0.21"}, {"Ann's_laptop", "10.0.0.34"}}));
        shoot(QStringLiteral("arabic"));
    }
};

// Unlike a guiless main, this one creates a GUI application, which the window needs.
QTEST_MAIN(TestSendScreenGallery)
#include "tst_send_screen_gallery.moc"
