#include "request_event.h"
#include "test_support.h"
#include "utils/file_names.h"

#include <QDir>
#include <QTemporaryDir>

class TestTransferCore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eventTextForm_data()
    {
        QTest::addColumn<TransferEvent>("event");
        QTest::addColumn<QString>("text");
        QTest::newRow("completed receive")
            << TransferEvent{.status = TransferStatus::completed,
                             .direction = TransferDirection::receive,
                             .progress = 1,
                             .fileName = QStringLiteral("a.txt"),
                             .fileSize = 10}
            << "TransferEvent(status: TransferStatus.completed, direction: "
               "TransferDirection.receive, progress: 1.0, speed: 0.0, fileName: a.txt, "
               "fileSize: 10, message: , batchId: , batchCount: 1, currentIndex: 1)";
        QTest::newRow("fractions and percent signs kept")
            << TransferEvent{.status = TransferStatus::transferring,
                             .direction = TransferDirection::send,
                             .progress = 0.25,
                             .speed = 1536.5,
                             .fileName = QStringLiteral("100%1.txt"),
                             .fileSize = 4,
                             .message = QStringLiteral("%2"),
                             .batchId = QStringLiteral("9-1"),
                             .batchCount = 3,
                             .currentIndex = 2}
            << "TransferEvent(status: TransferStatus.transferring, direction: "
               "TransferDirection.send, progress: 0.25, speed: 1536.5, fileName: 100%1.txt, "
               "fileSize: 4, message: %2, batchId: 9-1, batchCount: 3, currentIndex: 2)";
        QTest::newRow("large values in decimal form")
            << TransferEvent{.status = TransferStatus::transferring, .progress = 1, .speed = 200000}
            << "TransferEvent(status: TransferStatus.transferring, direction: "
               "TransferDirection.send, progress: 1.0, speed: 200000.0, fileName: , fileSize: 0, "
               "message: , batchId: , batchCount: 1, currentIndex: 1)";
        QTest::newRow("shortest round trip")
            << TransferEvent{.status = TransferStatus::deviceLost, .progress = 0.1}
            << "TransferEvent(status: TransferStatus.deviceLost, direction: "
               "TransferDirection.send, progress: 0.1, speed: 0.0, fileName: , fileSize: 0, "
               "message: , batchId: , batchCount: 1, currentIndex: 1)";
    }
    void eventTextForm()
    {
        QFETCH(TransferEvent, event);
        QTEST(event.toString(), "text");
    }

    void enumerationOrdinals()
    {
        QCOMPARE(static_cast<int>(TransferStatus::idle), 0);
        QCOMPARE(static_cast<int>(TransferStatus::discoveryStopped), 10);
        QCOMPARE(static_cast<int>(TransferDirection::receive), 1);
        QCOMPARE(statusName(TransferStatus::deviceDiscovered), QStringLiteral("deviceDiscovered"));
    }

    // Events reach listeners after the emitting step, in order, once per subscription.
    void eventStreamIsQueuedOrderedAndBroadcast()
    {
        QTemporaryDir home;
        auto occupant = std::make_unique<QTcpServer>();
        QVERIFY(occupant->listen(QHostAddress::AnyIPv4, 0));
        TransferServiceConfig config;
        config.transferPort = occupant->serverPort();
        config.discoveryPort = freeTcpPort();
        TransferService service(config);
        QList<TransferStatus> first;
        QList<TransferStatus> twice;
        QObject listener;
        connect(&service, &TransferService::transferEvents, &listener,
                [&](const TransferEvent &e) { first.append(e.status); });
        for (int i = 0; i < 2; ++i) {
            connect(&service, &TransferService::transferEvents, &listener,
                    [&](const TransferEvent &e) { twice.append(e.status); });
        }
        ConsoleCapture console;
        QVERIFY(!service.startServer(home.path()));
        QVERIFY(first.isEmpty()); // nothing from inside the call
        occupant.reset();
        QVERIFY(service.startServer(home.path())); // a later call tries again
        QVERIFY(first.isEmpty());
        QTRY_COMPARE(first.size(), 2);
        QCOMPARE(first, (QList<TransferStatus>{TransferStatus::serverStopped,
                                               TransferStatus::serverStarted}));
        QCOMPARE(twice.size(), 4);

        // A listener that stops listening hears nothing further.
        QObject::disconnect(&service, nullptr, &listener, nullptr);
        RawPeer peer;
        QVERIFY(peer.connectTo(config.transferPort));
        peer.send(QByteArray(4, '\0'));
        QTRY_VERIFY(peer.isClosed());
        QTest::qWait(50);
        QCOMPARE(first.size(), 2);
    }

    // The stream's texts are what scripts read (--json): each kind keeps its own, and only a
    // receive connecting event is a request.
    void requestEventsKeepTheirTexts_data()
    {
        using K = RequestEvents::Kind;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("arrived") << int(K::arrived) << QString();
        QTest::newRow("asked") << int(K::asked) << QStringLiteral("CONNECT_REQUEST");
        QTest::newRow("auto") << int(K::autoAccepted) << QStringLiteral("AUTO_ACCEPTED");
        QTest::newRow("ended") << int(K::ended) << QStringLiteral("CONNECT_REQUEST_ENDED");
        QTest::newRow("busy") << int(K::busy) << QStringLiteral("CONNECT_REQUEST_BUSY");
    }
    void requestEventsKeepTheirTexts()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        const RequestEvents::Request request{.kind = RequestEvents::Kind(kind),
                                             .request = RequestId(7),
                                             .senderName = QStringLiteral("studio"),
                                             .senderAddress = QStringLiteral("10.0.0.5"),
                                             .batch = {QStringLiteral("b"), 3, 2},
                                             .accepted = true};
        const TransferEvent event = RequestEvents::encode(request);
        QCOMPARE(event.status, TransferStatus::connecting);
        QCOMPARE(event.direction, TransferDirection::receive);
        QCOMPARE(event.message, message);
        QCOMPARE(event.fileName, QStringLiteral("studio"));
        const std::optional<RequestEvents::Request> back = RequestEvents::decode(event);
        QVERIFY(back);
        QCOMPARE(int(back->kind), kind);
        QCOMPARE(back->request, RequestId(7));
        QCOMPARE(back->senderAddress, QStringLiteral("10.0.0.5"));
        QCOMPARE(back->batch, (BatchInfo{QStringLiteral("b"), 3, 2}));
        QVERIFY(back->accepted);

        TransferEvent sent = event;
        sent.direction = TransferDirection::send;
        QVERIFY(!RequestEvents::decode(sent));
        TransferEvent progress = event;
        progress.status = TransferStatus::transferring;
        QVERIFY(!RequestEvents::decode(progress));
    }

    void unknownConnectingTextIsNoRequest()
    {
        QVERIFY(!RequestEvents::decode({.status = TransferStatus::connecting,
                                        .direction = TransferDirection::receive,
                                        .message = QStringLiteral("CONNECT_REQUEST_SOMETHING")}));
    }

    void deleteFile()
    {
        QTemporaryDir folder;
        TransferService service;
        const QString path = folder.filePath(QStringLiteral("gone.txt"));
        ConsoleCapture console;
        QVERIFY(!service.deleteFile(path));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(service.deleteFile(path));
        QVERIFY(!QFile::exists(path));
        // A folder is not a file, empty or not.
        const QString emptyFolder = folder.filePath(QStringLiteral("empty"));
        const QString fullFolder = folder.filePath(QStringLiteral("full"));
        QVERIFY(QDir().mkpath(emptyFolder) && QDir().mkpath(fullFolder + QStringLiteral("/x")));
        QVERIFY(!service.deleteFile(emptyFolder));
        QVERIFY(!service.deleteFile(fullFolder));
        QVERIFY(QFileInfo(emptyFolder).isDir() && QFileInfo(fullFolder).isDir());
        QVERIFY2(console.lines.isEmpty(), qPrintable(console.lines.join(QLatin1Char('\n'))));
    }

    void desktopConstantAnswers()
    {
        TransferService service;
        QVERIFY(service.requestIgnoreBatteryOptimizations());
        QVERIFY(!service.installApk());
    }

    void cleanReceivedName_data()
    {
        QTest::addColumn<QString>("received");
        QTest::addColumn<QString>("stored");
        QTest::newRow("plain") << "photo.jpg"
                               << "photo.jpg";
        QTest::newRow("unix path") << "../../etc/passwd"
                                   << "passwd";
        QTest::newRow("windows path") << "C:\\a\\b.txt"
                                      << "b.txt";
        QTest::newRow("reserved") << "a:b*c?d<e>f\"g|h.txt"
                                  << "a_b_c_d_e_f_g_h.txt";
        QTest::newRow("three spaces") << "   "
                                      << "received_file";
        QTest::newRow("trailing slash") << "folder/"
                                        << "received_file";
        QTest::newRow("spaces kept") << " x "
                                     << " x ";
        QTest::newRow("dot") << "."
                             << "received_file";
        QTest::newRow("dot dot") << ".."
                                 << "received_file";
        QTest::newRow("three dots is a name") << "..."
                                              << "...";
        QTest::newRow("control characters") << QString::fromUtf8("a\0b\tc\x7f", 6) << "a_b_c_";
        QTest::newRow("C1 controls") << QStringLiteral("a\u0085b\u009bc") << "a_b_c";
        QTest::newRow("right-to-left override")
            << QStringLiteral("invoice\u202etxt.exe") << "invoice_txt.exe";
        QTest::newRow("bidirectional embeddings and isolates")
            << QStringLiteral("\u202aa\u202bb\u202cc\u202dd\u2066e\u2067f\u2068g\u2069")
            << "_a_b_c_d_e_f_g_";
        QTest::newRow("line and paragraph separators hide an extension")
            << QStringLiteral("report.pdf\u2028.exe\u2029") << "report.pdf_.exe_";
        QTest::newRow("two tabs") << "\t\t"
                                  << "received_file";
        QTest::newRow("white space of other kinds")
            << QStringLiteral(" \u00a0\u3000\n") << "received_file";
        QTest::newRow("a temporary's name is not taken") << ".x.skimlane-part"
                                                         << "_x.skimlane-part";
        QTest::newRow("a hidden name is kept") << ".profile"
                                               << ".profile";
        QTest::newRow("a .part name is kept") << "backup.part"
                                              << "backup.part";
        QTest::newRow("unicode kept")
            << QString::fromUtf8("résumé 📄.pdf") << QString::fromUtf8("résumé 📄.pdf");
    }
    void cleanReceivedName()
    {
        QFETCH(QString, received);
        QTEST(FileNames::cleanReceivedName(received), "stored");
    }

    void candidateName_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("candidate");
        QTest::newRow("first is the name") << "a.txt" << 0 << "a.txt";
        QTest::newRow("number before extension") << "a.txt" << 1 << "a (1).txt";
        QTest::newRow("last extension only") << "archive.tar.gz" << 2 << "archive.tar (2).gz";
        QTest::newRow("dot file has no extension") << ".bashrc" << 1 << ".bashrc (1)";
        QTest::newRow("no extension") << "README" << 12 << "README (12)";
    }
    void candidateName()
    {
        QFETCH(QString, name);
        QFETCH(int, n);
        QTEST(FileNames::candidateName(name, n), "candidate");
    }

    void longNamesAreShortenedKeepingTheExtension()
    {
        const QString longName = QString(300, QChar(0x00e9)) + QStringLiteral(".jpeg");
        for (int n : {0, 7, 1234}) {
            const QString candidate = FileNames::candidateName(longName, n);
            QVERIFY(FileNames::temporaryName(candidate).toUtf8().size() <= FileNames::maxNameBytes);
            QVERIFY(candidate.endsWith(n ? QStringLiteral(" (%1).jpeg").arg(n)
                                         : QStringLiteral(".jpeg")));
            QVERIFY(candidate.startsWith(QChar(0x00e9)));
        }
        // Never splits a character made of two UTF-16 units.
        const QString emoji = QString::fromUtf8("😀").repeated(100);
        const QString shortened = FileNames::candidateName(emoji, 0);
        QVERIFY(shortened.size() % 2 == 0);
        QVERIFY(!shortened.isEmpty());
        QVERIFY(FileNames::temporaryName(shortened).toUtf8().size() <= FileNames::maxNameBytes);
    }
};

QTEST_GUILESS_MAIN(TestTransferCore)
#include "tst_transfer_core.moc"
