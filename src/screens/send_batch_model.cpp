/*
 * Keeps the files chosen for sending as a flat list that views follow through the model's signals.
 * Rows are added and removed between the begin and end calls Qt asks for, and a changed mark is
 * told through dataChanged. add gives each joining file an id from _nextId; setMark and markOf
 * find rows by that id, while add and restore tell files apart by path. removeAt and clear hand
 * back a Removal, which restore takes to undo them.
 */
#include "send_batch_model.h"

#include "control_characters.h"
#include "formatters.h"

#include <QSet>

#include <algorithm>
#include <numeric>

using Transfer::FileMark;

int SendBatchModel::rowCount(const QModelIndex &parent) const
{
    // A valid parent is one of the rows, and rows of a flat list have no children.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant SendBatchModel::data(const QModelIndex &index, int role) const
{
    // Rejects an index out of range or of another model, so at() below can rely on the row.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row &row = _rows.at(index.row());
    switch (role) {
    case PathRole:
        return row.file.path;
    case Qt::DisplayRole:
    case NameRole:
        return ControlCharacters::escaped(row.file.name);
    case SizeRole:
        return formatBytes(row.file.size);
    case MarkRole:
        return QVariant::fromValue(row.mark);
    default:
        return {};
    }
}

QHash<int, QByteArray> SendBatchModel::roleNames() const
{
    return {{PathRole, "path"}, {NameRole, "name"}, {SizeRole, "size"}, {MarkRole, "mark"}};
}

QList<SendFile> SendBatchModel::files() const
{
    QList<SendFile> files;
    files.reserve(_rows.size());
    for (const Row &row : _rows) {
        files.append(row.file);
    }
    return files;
}

QList<quint64> SendBatchModel::ids() const
{
    QList<quint64> ids;
    ids.reserve(_rows.size());
    for (const Row &row : _rows) {
        ids.append(row.id);
    }
    return ids;
}

qint64 SendBatchModel::totalBytes() const
{
    return std::accumulate(_rows.cbegin(), _rows.cend(), qint64(0),
                           [](qint64 sum, const Row &row) { return sum + row.file.size; });
}

qsizetype SendBatchModel::rowOf(quint64 id) const
{
    const auto row =
        std::find_if(_rows.cbegin(), _rows.cend(), [id](const Row &each) { return each.id == id; });
    return row == _rows.cend() ? -1 : row - _rows.cbegin();
}

FileMark SendBatchModel::markOf(quint64 id) const
{
    const qsizetype row = rowOf(id);
    return row < 0 ? FileMark::Pending : _rows.at(row).mark;
}

bool SendBatchModel::hasMark(FileMark mark) const
{
    return std::any_of(_rows.cbegin(), _rows.cend(),
                       [mark](const Row &row) { return row.mark == mark; });
}

qsizetype SendBatchModel::add(const QList<SendFile> &chosen)
{
    QSet<QString> paths;
    for (const Row &row : std::as_const(_rows)) {
        paths.insert(row.file.path);
    }
    QList<Row> joining;
    for (const SendFile &file : chosen) {
        // Repeats within chosen are dropped as well and use up no id.
        if (!paths.contains(file.path)) {
            paths.insert(file.path);
            joining.append({_nextId++, file, FileMark::Pending});
        }
    }
    if (!joining.isEmpty()) {
        const int first = static_cast<int>(_rows.size());
        // The last row is inclusive: two files joining three rows give 3 and 4. An empty joining
        // would put the last before the first, hence the check above.
        beginInsertRows({}, first, first + static_cast<int>(joining.size()) - 1);
        _rows.append(joining);
        endInsertRows();
    }
    return joining.size();
}

SendBatchModel::Removal SendBatchModel::removeAt(qsizetype row)
{
    if (row < 0 || row >= _rows.size()) {
        return {};
    }
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    Removal removal{{{row, _rows.takeAt(row)}}};
    endRemoveRows();
    return removal;
}

SendBatchModel::Removal SendBatchModel::clear()
{
    if (_rows.isEmpty()) {
        return {};
    }
    Removal removal;
    // Copied before the rows go, in ascending places as restore needs them.
    for (qsizetype row = 0; row < _rows.size(); ++row) {
        removal.rows.append({row, _rows.at(row)});
    }
    beginRemoveRows({}, 0, static_cast<int>(_rows.size()) - 1);
    _rows.clear();
    endRemoveRows();
    return removal;
}

void SendBatchModel::restore(const Removal &removal)
{
    // In ascending places, so that each row finds the ones before it already back.
    for (const auto &[place, row] : removal.rows) {
        // Compared by path, not id: a file chosen again after its removal has a new id.
        const bool present = std::any_of(_rows.cbegin(), _rows.cend(), [&row](const Row &each) {
            return each.file.path == row.file.path;
        });
        if (present) {
            continue;
        }
        // Place 4 in a batch that now has 2 rows becomes 2, the end.
        const auto at = static_cast<int>(std::min(place, _rows.size()));
        beginInsertRows({}, at, at);
        _rows.insert(at, row);
        endInsertRows();
    }
}

void SendBatchModel::setMark(quint64 id, FileMark mark)
{
    const qsizetype row = rowOf(id);
    // An unchanged mark sends no dataChanged, so setAllMarks only announces the rows it alters.
    if (row < 0 || _rows[row].mark == mark) {
        return;
    }
    _rows[row].mark = mark;
    const QModelIndex at = index(static_cast<int>(row));
    Q_EMIT dataChanged(at, at, {MarkRole});
}

void SendBatchModel::setAllMarks(FileMark mark)
{
    for (const Row &row : std::as_const(_rows)) {
        setMark(row.id, mark);
    }
}
