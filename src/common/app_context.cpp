/*
 * Holds the state that screens share and passes settings between the preferences store, the engine
 * and QML. The store is opened anew for each use, so no copy of the folder is kept here. A new
 * received-files folder is checked, stored, given to the engine and then announced, in that order.
 * A QML engine finds its context through a property that serve sets, so serve has to run before
 * QML asks for the singleton.
 */
#include "app_context.h"

#include "default_received_folder.h"
#include "engine_preferences.h"
#include "localization.h"
#include "preferences.h"
#include "received_file.h"
#include "transfer_service.h"

#include <QDir>

#include <QJSEngine>
#include <QQmlEngine>
#include <QVariantMap>

#include <exception>

namespace {
// Each QML engine keeps its own: nothing process-wide.
constexpr char servedProperty[] = "skimlaneAppContext";
} // namespace

AppContext::AppContext(TransferService &engine, LanguageController &language, QString settingsFile,
                       QObject *parent)
    : QObject(parent)
    , _engine(engine)
    , _language(language)
    , _settingsFile(std::move(settingsFile))
{
    // rightToLeft is computed from the current language, so it is announced with every language
    // change, even one that keeps the direction.
    connect(&_language, &LanguageController::currentLanguageChanged, this,
            &AppContext::rightToLeftChanged);
    const auto store = Preferences::open(_settingsFile);
    _engine.setDeviceName(EnginePreferences::deviceName(*store));
    _engine.setAlwaysAccept(EnginePreferences::alwaysAccept(*store));
}

AppContext::~AppContext() = default;

void AppContext::serve(QQmlEngine &qml)
{
    // The property holds a bare pointer and takes no ownership, so the context has to outlive its
    // use by the QML engine.
    qml.setProperty(servedProperty, QVariant::fromValue(this));
}

AppContext *AppContext::of(const QQmlEngine *qml)
{
    return qml ? qml->property(servedProperty).value<AppContext *>() : nullptr;
}

AppContext *AppContext::create(QQmlEngine *qml, QJSEngine *)
{
    AppContext *const context = of(qml);
    Q_ASSERT_X(context, "AppContext", "the QML engine serves no context");
    // Owned by whoever made it (main or a test), never by the QML engine.
    QJSEngine::setObjectOwnership(context, QJSEngine::CppOwnership);
    return context;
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

void AppContext::handOverFiles(const QList<QUrl> &files)
{
    Q_EMIT filesHandedOver(files);
}

void AppContext::showInFolder(const QStringList &paths, QObject *context,
                              std::function<void()> otherwise)
{
    // _highlighter becomes null by itself once its object is destroyed, so that case takes the
    // fallback too.
    if (!_highlighter || paths.isEmpty()) {
        otherwise();
        return;
    }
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

ReceivingStart AppContext::startReceiving()
{
    ReceivingStart start;
    // A failure to make the default folder becomes text in the result, with running still false,
    // so callers get an answer instead of an exception.
    try {
        start.folder = receivedFolder();
    } catch (const std::exception &error) {
        start.folderError = QString::fromUtf8(error.what());
        return start;
    }
    // The server is not asked to start on an empty folder; running is then false without an error
    // text.
    start.running = !start.folder.isEmpty() && _engine.startServer(start.folder);
    return start;
}

QString AppContext::receivedFolder() const
{
    return EnginePreferences::receivedFolder(*Preferences::open(_settingsFile));
}

QString AppContext::chooseReceivedFolder(const QString &path)
{
    if (const QString problem = ReceivedFile::creationProblem(path); !problem.isEmpty()) {
        return problem;
    }
    const auto store = Preferences::open(_settingsFile);
    store->setValue(Preferences::receivedFilesFolder, path);
    store->sync();
    // The server and its presence broadcast run on; only the folder of the next file moves.
    _engine.setSaveDirectory(path);
    Q_EMIT receivedFolderChanged(path);
    return {};
}

QString AppContext::useDefaultReceivedFolder()
{
    const QString folder = defaultReceivedFolder();
    // Made before the check, which then decides whether the folder can be used.
    QDir().mkpath(folder);
    if (const QString problem = ReceivedFile::creationProblem(folder); !problem.isEmpty()) {
        return problem;
    }
    const auto store = Preferences::open(_settingsFile);
    // Removing the key, rather than storing the default path, keeps "none chosen" as the stored
    // state.
    store->remove(Preferences::receivedFilesFolder);
    store->sync();
    _engine.setSaveDirectory(folder);
    Q_EMIT receivedFolderChanged(folder);
    return {};
}
