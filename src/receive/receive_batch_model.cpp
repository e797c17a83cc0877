/*
 * Shows a list of records that either gains new ones at its end or is replaced whole. setRecords
 * decides this by generation and length without comparing the records, so the earlier records of a
 * generation must stay as they were. data works out the shown text on request, so a new unnamed
 * text needs only a dataChanged for the rows without a name.
 */
#include "receive_batch_model.h"

#include "control_characters.h"
#include "formatters.h"

int ReceiveBatchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ReceiveBatchModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ReceivedRecord &record = _records.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case NameRole:
        return record.name.isEmpty() ? _unnamedText : ControlCharacters::escaped(record.name);
    case SizeTextRole:
        return formatBytes(record.size);
    case PathRole:
        return record.path;
    case IsPackageRole:
        return isPackageFileName(record.name);
    default:
        return {};
    }
}

QHash<int, QByteArray> ReceiveBatchModel::roleNames() const
{
    return {{NameRole, "name"},
            {SizeTextRole, "sizeText"},
            {PathRole, "path"},
            {IsPackageRole, "isPackage"}};
}

void ReceiveBatchModel::setRecords(const QList<ReceivedRecord> &records, quint64 generation)
{
    const bool grows = generation == _generation && records.size() >= _records.size();
    // Same generation and same length count as nothing new: no rows change and no signal goes out.
    if (grows && records.size() == _records.size()) {
        return;
    }
    _generation = generation;
    // The last row is inclusive, so an empty list must skip this: it would announce rows 0 to -1.
    if (!grows && !_records.isEmpty()) {
        beginRemoveRows({}, 0, count() - 1);
        _records.clear();
        endRemoveRows();
    }
    if (records.size() > _records.size()) {
        // With 3 records shown and 5 given, rows 3 to 4 are inserted; after a clear, the insertion
        // starts at 0.
        beginInsertRows({}, count(), static_cast<int>(records.size()) - 1);
        // Only the new records: a list of its own, never shared with the one that grows.
        _records.append(records.sliced(_records.size()));
        endInsertRows();
    }
    Q_EMIT countChanged();
}

void ReceiveBatchModel::setUnnamedText(const QString &text)
{
    if (text == _unnamedText) {
        return;
    }
    _unnamedText = text;
    for (int row = 0; row < count(); ++row) {
        if (_records.at(row).name.isEmpty()) {
            Q_EMIT dataChanged(index(row), index(row), {Qt::DisplayRole, NameRole});
        }
    }
}
