#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// The places the application's own file dialog offers beside the folder it lists: home, the
// desktop, documents and downloads folders that exist, and the mounted volumes a person put
// there (disks, USB sticks, network shares), not the system's own mounts.
class FilePlaces : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Each as {kind, path, url, name}: kind is "home", "desktop", "documents", "downloads" or
    // "volume"; name is the volume's label or folder name (the page names the others).
    Q_PROPERTY(QVariantList places READ places NOTIFY placesChanged)

public:
    using QObject::QObject;
    QVariantList places() const;
    // Asks the system again (a stick plugged in while the dialog was closed).
    Q_INVOKABLE void refresh() { Q_EMIT placesChanged(); }
    // What a typed location names, from the listed folder: {kind, url} with kind "folder",
    // "file" or "none". "~" starts at home; a relative path starts at folder.
    Q_INVOKABLE static QVariantMap resolve(const QString &typed, const QUrl &folder);

    // Whether a mount is one of the person's volumes. Pure.
    static bool isUserVolume(const QString &rootPath, const QByteArray &fileSystemType);

Q_SIGNALS:
    void placesChanged();
};
