/*
 * Runs the QML page tests against a private application engine and gives them a C++ helper for
 * what QML can't do itself. Setup builds the fixture and the helper when the QML engine is ready,
 * then registers the helper as the SendTest singleton. The pages' tests call it to send
 * announcements to the fixture's discovery port, to create files in its home folder and to start
 * receivers on its transfer port. Network requests of the QML engine pass through a counting
 * manager, so a test can show that displayed text caused none.
 */
#include "app_fixture.h"
#include "app_fonts.h"
#include "loopback_receivers.h"
#include <QDir>

#include <QNetworkAccessManager>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlNetworkAccessManagerFactory>
#include <QUdpSocket>
#include <QtQuickTest>

#include <list>

namespace {

// Every request the pages' engine makes: text from the network must never make one.
int networkRequests = 0;

class CountingAccessManager : public QNetworkAccessManager {
public:
    using QNetworkAccessManager::QNetworkAccessManager;

protected:
    // The get, post and similar calls of the base class all end up here, so one override is enough
    // to count them. The request itself still goes ahead.
    QNetworkReply *createRequest(Operation op, const QNetworkRequest &request,
                                 QIODevice *data) override
    {
        ++networkRequests;
        return QNetworkAccessManager::createRequest(op, request, data);
    }
};

class CountingAccessManagerFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override
    {
        return new CountingAccessManager(parent);
    }
};

} // namespace

// What the page tests cannot do from QML: announce devices, make files and run receivers on
// loopback, all on the private engine of the fixture.
class SendTestHelper : public QObject {
    Q_OBJECT

public:
    // Keeps a reference to the fixture, which must therefore outlive the helper.
    explicit SendTestHelper(const AppFixture &app)
        : _app(app)
    {
    }

    Q_INVOKABLE void announce(const QString &name, const QString &ip) const
    {
        QUdpSocket socket;
        // The two-argument arg fills both places in one pass, so a name that contains "%2" arrives
        // unchanged.
        socket.writeDatagram(QStringLiteral("Lumenrift:%1:%2").arg(name, ip).toUtf8(),
                             QHostAddress::LocalHost, _app.config.discoveryPort);
    }
    Q_INVOKABLE QUrl makeFolder(const QString &name) const
    {
        const QString path = _app.homePath(name);
        QDir().mkpath(path);
        return QUrl::fromLocalFile(path);
    }
    Q_INVOKABLE QList<QUrl> makeFiles(int count) const
    {
        QList<QUrl> files;
        for (int i = 1; i <= count; ++i) {
            const QString path = _app.homePath(QStringLiteral("file%1.bin").arg(i));
            // At the slow receiver's 5 MB/s, one such file of 4 MB takes about 0.8 seconds, long
            // enough to look at a running send.
            writeRandomFile(path, 4'000'000, i);
            files.append(QUrl::fromLocalFile(path));
        }
        return files;
    }
    // Many small files, for the long list.
    Q_INVOKABLE QList<QUrl> makeSmallFiles(int count) const
    {
        QList<QUrl> files;
        for (int i = 1; i <= count; ++i) {
            // Padded to three digits, as in small007.txt, so the names sort in number order up to
            // 999.
            const QString path =
                _app.homePath(QStringLiteral("small%1.txt").arg(i, 3, 10, QChar(u'0')));
            writeRandomFile(path, 100, i);
            files.append(QUrl::fromLocalFile(path));
        }
        return files;
    }
    // slow: takes the data at about 5 MB/s, so that the run lasts.
    Q_INVOKABLE bool startReceiver(const QString &ip, bool slow)
    {
        if (slow) {
            return _slow.emplace_back(ip, _app.config.transferPort).listening;
        }
        return _real.emplace_back(ip, _app.config.transferPort, true).listening;
    }
    Q_INVOKABLE void watch(QObject *object) { _watched = object; }
    // Also true before anything was watched, so call watch first.
    Q_INVOKABLE bool watchedIsGone() const { return _watched.isNull(); }
    // Leaves out the slow receivers, and counts a file once for each receiver that stored it.
    Q_INVOKABLE int storedCount() const
    {
        int count = 0;
        for (const Receiver &receiver : _real) {
            count += static_cast<int>(receiver.stored().size());
        }
        return count;
    }
    // The "::" reaches the counter that this method's name hides. The count is never reset.
    Q_INVOKABLE int networkRequests() const { return ::networkRequests; }
    Q_INVOKABLE int activeSends() const { return _app.engine->activeSendCount(); }
    Q_INVOKABLE void stopReceivers()
    {
        // Destroys the receivers, so storedCount is 0 afterwards and has to be read before.
        _real.clear();
        _slow.clear();
    }

private:
    const AppFixture &_app;
    QPointer<QObject> _watched;
    std::list<Receiver> _real;
    std::list<SlowReceiver> _slow;
};

class Setup : public QObject {
    Q_OBJECT

public Q_SLOTS:
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        loadAppFonts();
        // The fixture comes first, because the helper is built on a reference to it.
        _app = std::make_unique<AppFixture>();
        _helper = std::make_unique<SendTestHelper>(*_app);
        // Where the application's module keeps its qmldir.
        engine->addImportPath(QStringLiteral("qrc:/"));
        _app->serve(*engine);
        engine->setNetworkAccessManagerFactory(&_accessManagers);
        qmlRegisterSingletonInstance("SendScreenTest", 1, 0, "SendTest", _helper.get());
    }
    void cleanupTestCase()
    {
        // The reverse of the building order: the helper and its receivers go while the fixture
        // still exists.
        _helper.reset();
        _app.reset();
    }

private:
    CountingAccessManagerFactory _accessManagers;
    std::unique_ptr<AppFixture> _app;
    std::unique_ptr<SendTestHelper> _helper;
};

QUICK_TEST_MAIN_WITH_SETUP(send_screen, Setup)
#include "tst_send_screen_qml.moc"
