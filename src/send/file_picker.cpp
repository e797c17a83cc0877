/*
 * Answers a request for files either through the desktop's chooser or by asking the page to show
 * its dialog. pick() chooses between the two, and falls back to the page if the chooser reports
 * itself unavailable. Files from both ways go through accept(), which turns the URLs into paths
 * and emits chosen() or failed().
 */
#include "file_picker.h"

#include "app_context.h"

#include <QDir>
#include <QGuiApplication>
#include <QQmlEngine>

QUrl DialogFilePicker::startFolder()
{
    return QUrl::fromLocalFile(QDir::homePath());
}

bool DialogFilePicker::platformDialog()
{
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("cocoa") || platform == QLatin1String("windows"))
        return true;
    // Qt has no public way to ask its platform theme; these are the themes that bring a file
    // dialog, and the sandboxes in which Qt talks to the portal by itself.
    const QString theme = qEnvironmentVariable("QT_QPA_PLATFORMTHEME");
    for (const auto name : {"gtk3", "xdgdesktopportal", "flatpak", "kde"}) {
        if (theme == QLatin1String(name))
            return true;
    }
    return qEnvironmentVariableIsSet("FLATPAK_ID") || qEnvironmentVariableIsSet("SNAP") ||
           qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QLatin1String("KDE"));
}

void DialogFilePicker::pick(bool folder)
{
    const AppContext *context = AppContext::of(qmlEngine(this));
    DesktopFileChooser *const chooser = context ? context->desktopFileChooser() : nullptr;
    if (!chooser || !chooser->mayBeAvailable()) {
        Q_EMIT dialogRequested(folder);
        return;
    }
    // Connections left by an unanswered request would pass the next answer on twice.
    stopAsking();
    _asking = {connect(chooser, &DesktopFileChooser::chosen, this,
                       [this](const QList<QUrl> &urls) {
                           // Disconnecting comes first: a listener that calls pick() again while
                           // being answered would otherwise lose its new connections.
                           stopAsking();
                           accept(urls);
                       }),
               connect(chooser, &DesktopFileChooser::failed, this,
                       [this](const QString &error) {
                           stopAsking();
                           Q_EMIT failed(error);
                       }),
               connect(chooser, &DesktopFileChooser::unavailable, this, [this, folder] {
                   stopAsking();
                   Q_EMIT dialogRequested(folder);
               })};
    // Opened after connecting, so an answer given during the call is not missed.
    chooser->open(_window, _title, startFolder(), folder);
}

void DialogFilePicker::stopAsking()
{
    for (const QMetaObject::Connection &connection : std::as_const(_asking)) {
        disconnect(connection);
    }
    _asking.clear();
}

void DialogFilePicker::accept(const QList<QUrl> &files)
{
    QStringList paths;
    for (const QUrl &file : files) {
        if (!file.isLocalFile()) {
            // One file that is not local refuses the whole choice: with two local files before it,
            // chosen() is still not emitted.
            Q_EMIT failed(QStringLiteral("not a local file: %1").arg(file.toDisplayString()));
            return;
        }
        paths.append(file.toLocalFile());
    }
    Q_EMIT chosen(paths);
}
