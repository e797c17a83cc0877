#pragma once

#include "receive_view.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// The files of the current batch as the Receive screen's result card lists them. The batch only
// grows, or starts afresh: new records are inserted, and only a new batch removes rows.
class ReceiveBatchModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by ReceiveScreenState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        // As shown: deceptive characters escaped, or the unnamed text.
        NameRole = Qt::UserRole + 1,
        SizeTextRole,
        // The real path, for actions.
        PathRole,
        IsPackageRole,
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(_records.size()); }
    // Records of the same generation only grow, and the new ones are inserted; fewer records or
    // another generation replace every row. Each time the list starts afresh it must be shown
    // (empty, or with another generation) before it grows again.
    void setRecords(const QList<ReceivedRecord> &records, quint64 generation);
    // What a record without a name shows, in the current language.
    void setUnnamedText(const QString &text);

Q_SIGNALS:
    void countChanged();

private:
    QList<ReceivedRecord> _records;
    quint64 _generation = 0;
    QString _unnamedText;
};
