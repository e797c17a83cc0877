/*
 * Gives the screens one object for the engine, the language and the settings file, with small
 * helpers on top for translated texts, the language list and showing files in their folder. The
 * constructor enters the object in currentContext, where current() and create() find it, so it has
 * to be made before QML asks for it.
 */
#include "app_context.h"

#include "localization.h"

#include <QJSEngine>
#include <QPointer>
#include <QVariantMap>

namespace {
// Becomes null by itself when the context is destroyed, so the destructor has nothing to clear.
QPointer<AppContext> currentContext;
}

AppContext::AppContext(TransferService &engine, LanguageController &language, QString settingsFile,
                       QObject *parent)
    : QObject(parent)
    , _engine(engine)
    , _language(language)
    , _settingsFile(std::move(settingsFile))
{
    connect(&_language, &LanguageController::currentLanguageChanged, this,
            &AppContext::rightToLeftChanged);
    currentContext = this;
}

AppContext::~AppContext() = default;

AppContext *AppContext::current()
{
    return currentContext;
}

AppContext *AppContext::create(QQmlEngine *, QJSEngine *)
{
    // Owned by whoever made it (main or a test), never by the QML engine.
    QJSEngine::setObjectOwnership(currentContext, QJSEngine::CppOwnership);
    return currentContext;
}

QVariantList AppContext::languages()
{
    QVariantList rows;
    for (const AppLanguage language : AppLanguages::all()) {
        rows.append(QVariantMap{{QStringLiteral("language"), QVariant::fromValue(language)},
                                {QStringLiteral("name"), AppLanguages::displayName(language)}});
    }
    return rows;
}

void AppContext::handOverFiles(const QStringList &paths)
{
    QList<QUrl> urls;
    for (const QString &path : paths) {
        // Built with fromLocalFile() so that a character such as # stays part of the file name.
        urls.append(QUrl::fromLocalFile(path));
    }
    Q_EMIT filesHandedOver(urls);
}

void AppContext::showInFolder(const QStringList &paths, QObject *context,
                              std::function<void()> otherwise)
{
    if (!_highlighter || paths.isEmpty()) {
        otherwise();
        return;
    }
    // The callback owns the fallback, as the answer may come after this function has returned.
    _highlighter->highlight(paths, context, [otherwise = std::move(otherwise)](bool shown) {
        if (!shown) {
            otherwise();
        }
    });
}

QString AppContext::tr(const QString &key, const TranslationParams &params) const
{
    return AppTranslations::tr(_language.currentLanguage(), key, params);
}
