#include "background_mode.h"

#include "preferences.h"
#include "window_front.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QQmlEngine>
#include <QSaveFile>
#include <QStandardPaths>
#if defined(Q_OS_LINUX)
#include <QDBusConnection>
#include <QDBusInterface>
#endif

#include <algorithm>

namespace {

// Each QML engine keeps its own: nothing process-wide.
constexpr char servedProperty[] = "skimlaneBackgroundMode";

// The name alone where the session finds this very program by it, so that the entry survives
// an update that moves nothing; otherwise the full path.
QString defaultProgram()
{
    const QString path = QCoreApplication::applicationFilePath();
    const QString name = QFileInfo(path).fileName();
    const QString found = QStandardPaths::findExecutable(name);
    if (!found.isEmpty() &&
        QFileInfo(found).canonicalFilePath() == QFileInfo(path).canonicalFilePath()) {
        return name;
    }
    return path;
}

// Exec's own quoting: an argument with a reserved character goes in double quotes, where ",
// `, $ and \ take a backslash.
QString execArgument(const QString &argument)
{
    static const QString reserved = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    const bool needsQuotes = std::any_of(argument.cbegin(), argument.cend(),
                                         [](QChar c) { return reserved.contains(c); });
    QString quoted = argument;
    quoted.replace(QLatin1Char('%'), QStringLiteral("%%"));
    if (!needsQuotes) {
        return quoted;
    }
    QString inner;
    for (const QChar c : std::as_const(quoted)) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') ||
            c == QLatin1Char('\\')) {
            inner += QLatin1Char('\\');
        }
        inner += c;
    }
    return QLatin1Char('"') + inner + QLatin1Char('"');
}

// A string value in a desktop entry escapes its backslashes once more, and the line breaks
// and tabs that would otherwise end or bend the line.
QString entryValue(const QString &value)
{
    QString escaped;
    for (const QChar c : value) {
        switch (c.unicode()) {
        case '\\':
            escaped += QStringLiteral("\\\\");
            break;
        case '\n':
            escaped += QStringLiteral("\\n");
            break;
        case '\t':
            escaped += QStringLiteral("\\t");
            break;
        case '\r':
            escaped += QStringLiteral("\\r");
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

// A string value has no way to say the other control characters.
bool fitsAnEntry(const QString &value)
{
    return std::none_of(value.cbegin(), value.cend(), [](QChar c) {
        return (c.unicode() < 0x20 || c.unicode() == 0x7f) && c != QLatin1Char('\n') &&
               c != QLatin1Char('\t') && c != QLatin1Char('\r');
    });
}

} // namespace

BackgroundMode::BackgroundMode(QString settingsFile, QString program, QObject *parent)
    : QObject(parent)
    , _settingsFile(std::move(settingsFile))
    , _program(program.isEmpty() ? defaultProgram() : std::move(program))
{
    _keepReceiving =
        Preferences::open(_settingsFile)->value(Preferences::keepReceiving, false).toBool();
}

BackgroundMode::~BackgroundMode() = default;

void BackgroundMode::serve(QQmlEngine &qml)
{
    qml.setProperty(servedProperty, QVariant::fromValue(this));
}

BackgroundMode *BackgroundMode::create(QQmlEngine *qml, QJSEngine *)
{
    auto *const mode = qml->property(servedProperty).value<BackgroundMode *>();
    Q_ASSERT_X(mode, "BackgroundMode", "the QML engine serves none");
    QJSEngine::setObjectOwnership(mode, QJSEngine::CppOwnership);
    return mode;
}

QString BackgroundMode::autostartFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/autostart/skimlane.desktop");
}

QByteArray BackgroundMode::autostartEntry(const QString &program)
{
    const QString exec = execArgument(program) + QStringLiteral(" --hidden");
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Skimlane\n"
                          "Comment=Receive files in the background\n"
                          "Exec=%1\n"
                          "Icon=skimlane\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(entryValue(exec))
        .toUtf8();
}

void BackgroundMode::setKeepReceiving(bool keep)
{
    if (keep == _keepReceiving) {
        return;
    }
    if (!keep && startAtLogin()) {
        setStartAtLogin(false);
        if (startAtLogin()) {
            // A hidden start at log-in without receiving would be a process that does nothing.
            // The switch that asked shows the state again.
            Q_EMIT keepReceivingChanged();
            return;
        }
    }
    _keepReceiving = keep;
    Preferences::open(_settingsFile)->setValue(Preferences::keepReceiving, keep);
    Q_EMIT keepReceivingChanged();
}

bool BackgroundMode::startAtLogin() const
{
    return QFileInfo::exists(autostartFile());
}

void BackgroundMode::setStartAtLogin(bool start)
{
    if (start == startAtLogin()) {
        return;
    }
    const bool done = start ? writeAutostartEntry() : QFile::remove(autostartFile());
    if (!done) {
        Q_EMIT startAtLoginFailed();
        // The switch that asked shows the state again.
        Q_EMIT startAtLoginChanged();
        return;
    }
    Q_EMIT startAtLoginChanged();
    if (start) {
        setKeepReceiving(true);
    }
}

bool BackgroundMode::writeAutostartEntry() const
{
    const QString file = autostartFile();
    if (!fitsAnEntry(_program) || !QDir().mkpath(QFileInfo(file).absolutePath())) {
        return false;
    }
    QSaveFile out(file);
    return out.open(QIODevice::WriteOnly) && out.write(autostartEntry(_program)) >= 0 &&
           out.commit();
}

void BackgroundMode::showWindow(QWindow *window)
{
    bringToFront(window);
}

bool BackgroundMode::trayAvailable() const
{
#if defined(Q_OS_LINUX)
    // Without a host Qt has no tray of its own here and only warns; the watcher knows of one.
    static const bool available = [] {
        QDBusInterface watcher(QStringLiteral("org.kde.StatusNotifierWatcher"),
                               QStringLiteral("/StatusNotifierWatcher"),
                               QStringLiteral("org.kde.StatusNotifierWatcher"),
                               QDBusConnection::sessionBus());
        return watcher.isValid() && watcher.property("IsStatusNotifierHostRegistered").toBool();
    }();
    return available;
#else
    return true;
#endif
}
