#include "preferences.h"
#include "receive_screen_page.h"
#include "wire_protocol.h"

#include <QRegularExpression>

#include <memory>

using namespace WireProtocol;

// Renders the Receive screen through a real transfer's states; with SKIMLANE_GALLERY_DIR set,
// the pictures are kept there. Senders are real: another engine, or a raw peer where a picture
// needs a transfer held half-way.
class TestReceiveScreenGallery : public QObject {
    Q_OBJECT

    std::unique_ptr<ReceiveScreenPage> _screen;
    std::unique_ptr<TransferService> _sender;

    ReceiveScreenState &state() const { return *_screen->state; }
    void shot(const QString &name) { QVERIFY(!_screen->shot(name).isNull()); }

    void click(QQuickItem *item)
    {
        QVERIFY(item);
        _screen->click(item);
    }
    QQuickItem *withText(const QString &text) const
    {
        return ReceiveScreenPage::findVisible(
            _screen->window->contentItem(), [&](QQuickItem *item) {
                return item->property("text").toString() == text &&
                       item->inherits("QQuickAbstractButton");
            });
    }

    // A raw sender that has been accepted and has sent part of one file's data.
    std::unique_ptr<RawPeer> startHeldTransfer(const QString &header, const QString &name,
                                               const QByteArray &data, qsizetype sentPart,
                                               bool clickAccept)
    {
        auto peer = std::make_unique<RawPeer>();
        if (!peer->connectTo(_screen->config.transferPort)) {
            return {};
        }
        peer->send(buildFirstFlight(header));
        if (clickAccept) {
            // Accept takes clicks once the dialog has shown for half a second.
            if (!QTest::qWaitFor([&] {
                    QObject *const dialog = _screen->find(QStringLiteral("receiveRequestDialog"));
                    return dialog && dialog->property("armed").toBool();
                })) {
                return {};
            }
            shot(QStringLiteral("receive-request-dialog"));
            click(withText(QStringLiteral("Accept")));
        }
        if (peer->readBytes(1) != QByteArray(1, 1)) {
            return {};
        }
        // The engine reports progress at most every 100 ms: the last chunk comes after a pause.
        constexpr qsizetype lastChunk = 65536;
        peer->send(buildFileDescriptor(name, data.size()) + data.first(sentPart - lastChunk));
        QTest::qWait(150);
        peer->send(data.sliced(sentPart - lastChunk, lastChunk));
        return peer;
    }

    bool sendWhole(const QString &name, qint64 size, int count, const QString &batchId, int index)
    {
        const QString path = _screen->homePath(name);
        writeRandomFile(path, size, index);
        return _sender->sendFile(path, QStringLiteral("127.0.0.1"), count, batchId, index);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/|[Bb]inding loop")));
        _screen = std::make_unique<ReceiveScreenPage>();
        QVERIFY(_screen->isReady());
        QVERIFY(QTest::qWaitForWindowExposed(_screen->window));
        _sender = _screen->makeSender();
    }
    void cleanupTestCase()
    {
        _sender.reset();
        _screen.reset();
    }

    // Two addresses: chips under the large one. (The radar rings are drawn by animators, on
    // the scene graph only: a window grab shows them at rest, hidden behind the square.)
    void waiting()
    {
        QVERIFY(state().phase() == Transfer::RunPhase::Idle);
        QCOMPARE(state().ipAddresses().size(), 2);
        shot(QStringLiteral("receive-waiting"));
    }

    void otherAddressChosen()
    {
        const QString other = state().ipAddresses().at(1);
        click(withText(other));
        QCOMPARE(state().selectedIp(), other);
        shot(QStringLiteral("receive-other-address"));
    }

    // Dialog, then a file held at 40 %, then its result.
    void oneFile()
    {
        const QByteArray data(3'500'000, 'p');
        const auto peer = startHeldTransfer(
            QStringLiteral("Pixel 8"), QStringLiteral("holiday-photo.jpg"), data, 1'400'000, true);
        QVERIFY(peer);
        QTRY_VERIFY2(state().phase() == Transfer::RunPhase::Transferring &&
                         state().transferProgress()->progress() > 0.3,
                     qPrintable(state().statusText() +
                                QString::number(state().transferProgress()->progress())));
        shot(QStringLiteral("receive-receiving"));
        peer->send(data.sliced(1'400'000));
        QCOMPARE(peer->readBytes(1), QByteArray(1, 1));
        QTRY_VERIFY(state().phase() == Transfer::RunPhase::Completed);
        QCOMPARE(state().resultHeading(), QStringLiteral("File Received!"));
        shot(QStringLiteral("receive-result-one-file"));
    }

    // File two of three held half-way, then all three listed.
    void batchOfThree()
    {
        click(withText(QStringLiteral("Show QR Code & Receive More")));
        QVERIFY(state().phase() == Transfer::RunPhase::Idle);
        _screen->engine->setAlwaysAccept(true);
        const QString batch = QStringLiteral("gallery-1");
        QVERIFY(sendWhole(QStringLiteral("report-2026.pdf"), 820'000, 3, batch, 1));
        QTRY_COMPARE(state().view().batchFiles.size(), 1);

        const QByteArray data(6'000'000, 'v');
        const auto peer =
            startHeldTransfer(buildSenderHeader(QStringLiteral("Pixel 8"), {batch, 3, 2}),
                              QStringLiteral("birthday-video.mp4"), data, 3'000'000, false);
        QVERIFY(peer);
        QTRY_VERIFY(state().view().currentIndex == 2 &&
                    state().transferProgress()->progress() > 0.4);
        QCOMPARE(state().statusText(), QStringLiteral("Receiving file... (2/3)"));
        shot(QStringLiteral("receive-batch-in-progress"));
        peer->send(data.sliced(3'000'000));
        QCOMPARE(peer->readBytes(1), QByteArray(1, 1));
        QTRY_COMPARE(state().view().batchFiles.size(), 2);

        QVERIFY(sendWhole(QStringLiteral("skimlane.apk"), 2'400'000, 3, batch, 3));
        QTRY_VERIFY(state().phase() == Transfer::RunPhase::Completed);
        QCOMPARE(state().resultHeading(), QStringLiteral("3 Files Received!"));
        shot(QStringLiteral("receive-result-batch"));
    }

    // The sender goes away half-way.
    void error()
    {
        state().receiveMore();
        const QByteArray data(1'000'000, 'e');
        const auto peer = startHeldTransfer(QStringLiteral("Pixel 8"), QStringLiteral("a.zip"),
                                            data, 300'000, false);
        QVERIFY(peer);
        QTRY_VERIFY(state().phase() == Transfer::RunPhase::Transferring);
        peer->socket.abort();
        QTRY_COMPARE(state().view().status, TransferStatus::error);
        shot(QStringLiteral("receive-error"));
    }

    void arabic()
    {
        state().receiveMore();
        _screen->language->setLanguage(AppLanguage::ar);
        shot(QStringLiteral("receive-arabic"));
        _screen->language->setLanguage(AppLanguage::enUS);
    }
};

QTEST_MAIN(TestReceiveScreenGallery)
#include "tst_receive_screen_gallery.moc"
