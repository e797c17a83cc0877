/*
 * Keeps the shown files in step with a new listing by editing rows one at a time, each edit
 * between the begin and end calls that views rely on. setEntries first drops the rows whose path
 * is gone, then walks the new order and inserts, moves or updates at each position; removePath
 * drops rows through the same dropRow. The path is a row's identity, while size and time are
 * contents that may change in place. countChanged follows the edits, and only when the count
 * differs from before.
 */
#include "received_files_model.h"

#include "control_characters.h"
#include "formatters.h"

#include <QFileInfo>
#include <QSet>

int ReceivedFilesModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant ReceivedFilesModel::data(const QModelIndex &index, int role) const
{
    // at() below needs a row in range, so a foreign, invalid or outdated index ends here with an
    // empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const ReceivedFileEntry &file = _entries.at(index.row());
    switch (role) {
    case PathRole:
        return file.path;
    case Qt::DisplayRole:
    case NameRole:
        return ControlCharacters::escaped(fileNameOfPath(file.path));
    case FolderRole:
        return QFileInfo(file.path).absolutePath();
    case FolderTextRole:
        return ControlCharacters::escaped(QFileInfo(file.path).absolutePath());
    case SizeTextRole:
        return formatBytes(file.size);
    case IconRole:
        return fileIconFor(file.path).icon;
    case IconColorRole:
        return fileIconFor(file.path).color;
    default:
        return {};
    }
}

QHash<int, QByteArray> ReceivedFilesModel::roleNames() const
{
    return {
        {PathRole, "path"},           {NameRole, "name"},
        {FolderRole, "folder"},       {FolderTextRole, "folderText"},
        {SizeTextRole, "sizeText"},   {IconRole, "iconName"},
        {IconColorRole, "iconColor"},
    };
}

void ReceivedFilesModel::setEntries(const QList<ReceivedFileEntry> &files)
{
    const int before = count();
    QSet<QString> wanted;
    for (const ReceivedFileEntry &file : files) {
        wanted.insert(file.path);
    }
    // Backwards, because a removal shifts only the rows after it, and those have been visited.
    for (int row = count() - 1; row >= 0; --row) {
        if (!wanted.contains(_entries.at(row).path)) {
            dropRow(row);
        }
    }
    for (int row = 0; row < files.size(); ++row) {
        const ReceivedFileEntry &file = files.at(row);
        // Rows before this one already match the listing, so the search starts here. With A B C
        // shown and C A listed, B is dropped, C moves from 1 to 0, and A is then in place at 1.
        if (row >= count() || _entries.at(row).path != file.path) {
            const auto shown = std::find_if(
                _entries.cbegin() + row, _entries.cend(),
                [&](const ReceivedFileEntry &entry) { return entry.path == file.path; });
            if (shown == _entries.cend()) {
                beginInsertRows({}, row, row);
                _entries.insert(row, file);
                endInsertRows();
                continue;
            }
            const int from = static_cast<int>(shown - _entries.cbegin());
            beginMoveRows({}, from, from, {}, row);
            _entries.move(from, row);
            endMoveRows();
        }
        // A row that stayed or moved can still have a new size or time.
        if (_entries.at(row) != file) {
            _entries[row] = file;
            Q_EMIT dataChanged(index(row), index(row));
        }
    }
    if (count() != before) {
        Q_EMIT countChanged();
    }
}

void ReceivedFilesModel::removePath(const QString &path)
{
    const int before = count();
    for (int row = count() - 1; row >= 0; --row) {
        if (_entries.at(row).path == path) {
            dropRow(row);
        }
    }
    if (count() != before) {
        Q_EMIT countChanged();
    }
}

void ReceivedFilesModel::dropRow(int row)
{
    beginRemoveRows({}, row, row);
    _entries.removeAt(row);
    endRemoveRows();
}
