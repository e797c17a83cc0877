#pragma once

#include "received_files.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The Home screen's received files as QML lists them. A new listing is applied as the difference
// to the shown one, so that the rows that stay keep their delegates.
class ReceivedFilesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by HomeScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        // The real path, for actions.
        PathRole = Qt::UserRole + 1,
        // The file name as shown: deceptive characters escaped.
        NameRole,
        // The real folder, for "Open Folder", and as shown.
        FolderRole,
        FolderTextRole,
        SizeTextRole,
        IconRole,
        IconColorRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(_entries.size()); }
    const QList<ReceivedFileEntry> &entries() const { return _entries; }
    // Removes the rows that are gone, moves or inserts the others into place, and marks a row
    // changed only when its entry changed.
    void setEntries(const QList<ReceivedFileEntry> &files);
    void removePath(const QString &path);

Q_SIGNALS:
    void countChanged();

private:
    void dropRow(int row);

    QList<ReceivedFileEntry> _entries;
};
