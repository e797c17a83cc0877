#include "app_fixture.h"
#include "app_fonts.h"

#include <QFile>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQuickTest>

#include <memory>

// Gives the QML tests the real pages on a private engine, store and received-files folder that
// already holds a few files.
class Setup : public QObject {
    Q_OBJECT

public slots:
    void applicationAvailable()
    {
        loadAppFonts();
        _app = std::make_unique<AppFixture>();
        for (const char *name : {"one.txt", "two.jpg", "three.pdf"}) {
            QFile file(_app->receivedFolder() + QLatin1Char('/') + QLatin1String(name));
            file.open(QIODevice::WriteOnly);
            file.write("data");
        }
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        engine->addImportPath(QStringLiteral("qrc:/"));
        _app->serve(*engine);
        engine->rootContext()->setContextProperty(QStringLiteral("receivedFolder"),
                                                  _app->receivedFolder());
    }

private:
    std::unique_ptr<AppFixture> _app;
};

QUICK_TEST_MAIN_WITH_SETUP(qml_pages, Setup)
#include "tst_qml_pages.moc"
