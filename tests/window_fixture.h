#pragma once

#include "app_fixture.h"
#include "app_fonts.h"

#include <QDir>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQuickWindow>
#include <QTest>

#include <memory>

// The real application window on a private engine, rendered offscreen.
class WindowFixture : public AppFixture {
public:
    WindowFixture()
    {
        loadAppFonts();
        _qml.addImportPath(QStringLiteral("qrc:/"));
        serve(_qml);
        _qml.load(QUrl(QStringLiteral("qrc:/Skimlane/SkimlaneApp.qml")));
        if (!_qml.rootObjects().isEmpty()) {
            window = qobject_cast<QQuickWindow *>(_qml.rootObjects().constFirst());
            // The offscreen screen is 800×600; the pictures keep the phone-like size.
            window->resize(480, 860);
        }
    }

    template<typename T = QObject> T *find(const QString &objectName = {}) const
    {
        return window->findChild<T *>(objectName);
    }

    // Saves what the window shows now as NAME.png in SKIMLANE_GALLERY_DIR, when that is set;
    // answers the picture either way.
    QImage shot(const QString &name) const { return shotOf(window, name); }
    static QImage shotOf(QQuickWindow *window, const QString &name)
    {
        QTest::qWait(800); // transitions end
        const QImage picture = window->grabWindow();
        if (const QString folder = qEnvironmentVariable("SKIMLANE_GALLERY_DIR");
            !folder.isEmpty()) {
            QDir().mkpath(folder);
            picture.save(QDir(folder).filePath(name + QStringLiteral(".png")));
        }
        return picture;
    }

    QQuickWindow *window = nullptr;

private:
    QQmlApplicationEngine _qml;
};
