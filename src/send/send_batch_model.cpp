/*
 * Holds the batch as rows of files and tells the view about each change. Every row carries a tally
 * of marks and a byte sum, which are adjusted along with its files, so a row's mark and size are
 * read without walking them. Marks are set by file id through places(), an index from id to row
 * and position that is rebuilt on the next lookup after rows or files come or go. Removed rows are
 * handed to the caller as a Removal, which restore() can put back later.
 */
#include "send_batch_model.h"

#include "control_characters.h"
#include "formatters.h"

#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <numeric>

using Transfer::FileMark;

namespace {

// The mark's numeric value is the index, so the tally must have a slot for each FileMark value.
qsizetype &countOf(SendBatchModel::Tally &tally, FileMark mark)
{
    return tally[static_cast<std::size_t>(mark)];
}

qsizetype countOf(const SendBatchModel::Tally &tally, FileMark mark)
{
    return tally[static_cast<std::size_t>(mark)];
}

// A row of files, with its tally and size.
SendBatchModel::Row rowOf(QString folder, QList<SendBatchModel::File> files)
{
    // The tally and the byte sum start at zero and are counted from the files here, so the caller
    // cannot pass figures that disagree with them.
    SendBatchModel::Row row{std::move(folder), std::move(files)};
    for (const SendBatchModel::File &file : std::as_const(row.files)) {
        ++countOf(row.tally, file.mark);
        row.bytes += file.file.size;
    }
    return row;
}

} // namespace

// Relies on a row having at least one file: add() makes a row around a file, and restore() skips a
// row with none left.
QString SendBatchModel::Row::name() const
{
    if (!isFolder()) {
        return files.constFirst().file.name;
    }
    // The first part of the names the files are sent under: what the receiver calls the folder.
    const QString sent = files.constFirst().file.wireName.section(QLatin1Char('/'), 0, 0);
    return sent.isEmpty() ? QFileInfo(folder).fileName() : sent;
}

// The order of the checks decides mixed rows: two sent and one failed give Failed, two sent and
// one pending give Pending. A tally of zeros gives Pending, because of the test that all is above
// 0.
FileMark SendBatchModel::summedMark(const Tally &tally)
{
    const qsizetype all = std::accumulate(tally.cbegin(), tally.cend(), qsizetype(0));
    if (countOf(tally, FileMark::Sending) > 0) {
        return FileMark::Sending;
    }
    if (countOf(tally, FileMark::Failed) > 0) {
        return FileMark::Failed;
    }
    return all > 0 && countOf(tally, FileMark::Sent) == all ? FileMark::Sent : FileMark::Pending;
}

int SendBatchModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a valid parent, which is one of the rows, has no children.
    return parent.isValid() ? 0 : static_cast<int>(_rows.size());
}

QVariant SendBatchModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Row &row = _rows.at(index.row());
    switch (role) {
    case PathRole:
        return row.isFolder() ? row.folder : row.files.constFirst().file.path;
    case Qt::DisplayRole:
    case NameRole:
        // The name is escaped for display only; Row::name() itself returns it unescaped.
        return ControlCharacters::escaped(row.name());
    case SizeRole:
        return formatBytes(row.bytes);
    case MarkRole:
        return QVariant::fromValue(summedMark(row.tally));
    case IsFolderRole:
        return row.isFolder();
    case FileCountRole:
        return static_cast<int>(row.files.size());
    case SentCountRole:
        return static_cast<int>(countOf(row.tally, FileMark::Sent));
    case FailedCountRole:
        return static_cast<int>(countOf(row.tally, FileMark::Failed));
    default:
        return {};
    }
}

QHash<int, QByteArray> SendBatchModel::roleNames() const
{
    return {{PathRole, "path"},
            {NameRole, "name"},
            {SizeRole, "size"},
            {MarkRole, "mark"},
            {IsFolderRole, "isFolder"},
            {FileCountRole, "fileCount"},
            {SentCountRole, "sentCount"},
            {FailedCountRole, "failedCount"}};
}

// Walks the rows in the same order as ids(), so position n in both lists is the same file. A send
// run relies on that to get from its file positions back to ids.
QList<SendFile> SendBatchModel::files() const
{
    QList<SendFile> files;
    files.reserve(_fileCount);
    for (const Row &row : _rows) {
        for (const File &file : row.files) {
            files.append(file.file);
        }
    }
    return files;
}

QList<quint64> SendBatchModel::ids() const
{
    QList<quint64> ids;
    ids.reserve(_fileCount);
    for (const Row &row : _rows) {
        for (const File &file : row.files) {
            ids.append(file.id);
        }
    }
    return ids;
}

qint64 SendBatchModel::totalBytes() const
{
    // The qint64 seed sets the type of the sum, which an int would overflow beyond 2 GB.
    return std::accumulate(_rows.cbegin(), _rows.cend(), qint64(0),
                           [](qint64 sum, const Row &row) { return sum + row.bytes; });
}

// Setting a mark does not make the index stale, since no file moves. The reference and iterators
// into it hold only until the next rebuild.
const QHash<quint64, std::pair<qsizetype, qsizetype>> &SendBatchModel::places() const
{
    if (_placesStale) {
        _places.clear();
        _places.reserve(_fileCount);
        for (qsizetype row = 0; row < _rows.size(); ++row) {
            const QList<File> &files = _rows.at(row).files;
            for (qsizetype place = 0; place < files.size(); ++place) {
                _places.insert(files.at(place).id, {row, place});
            }
        }
        _placesStale = false;
    }
    return _places;
}

FileMark SendBatchModel::markOf(quint64 id) const
{
    // The first call has rebuilt the index if needed, so the second returns it untouched and the
    // two iterators can be compared.
    const auto place = places().constFind(id);
    return place == places().cend() ? FileMark::Pending
                                    : _rows.at(place->first).files.at(place->second).mark;
}

// Reads the tallies, so the cost grows with the rows and not with the files.
bool SendBatchModel::hasMark(FileMark mark) const
{
    return std::any_of(_rows.cbegin(), _rows.cend(),
                       [mark](const Row &row) { return countOf(row.tally, mark) > 0; });
}

void SendBatchModel::insertRow(qsizetype at, Row row)
{
    // The view must be told before and after the change, and the rows may change only between the
    // two calls.
    beginInsertRows({}, static_cast<int>(at), static_cast<int>(at));
    _fileCount += row.files.size();
    _rows.insert(at, std::move(row));
    _placesStale = true;
    endInsertRows();
}

// Works in two steps: files are sorted into existing rows or into a list of fresh ones, then the
// view is told once per grown row and once for all the fresh rows together.
qsizetype SendBatchModel::add(const QList<SendFile> &chosen)
{
    QSet<QString> paths;
    // Where each folder's row is: its place among the rows, or past them among the new ones.
    QHash<QString, qsizetype> folderRows;
    for (qsizetype at = 0; at < _rows.size(); ++at) {
        const Row &row = _rows.at(at);
        for (const File &file : row.files) {
            paths.insert(file.file.path);
        }
        if (row.isFolder()) {
            folderRows.insert(row.folder, at);
        }
    }
    QList<Row> fresh;
    QSet<qsizetype> grown;
    qsizetype joined = 0;
    for (const SendFile &file : chosen) {
        if (paths.contains(file.path)) {
            continue;
        }
        // Recorded at once, so that a path that appears twice in chosen joins only once.
        paths.insert(file.path);
        ++joined;
        // Ids come from a counter that only goes up, so the id of a removed file is not given to
        // another one.
        const File joining{_nextId++, file, FileMark::Pending};
        const auto known = file.folder.isEmpty() ? folderRows.cend()
                                                 : folderRows.constFind(file.folder);
        if (known == folderRows.cend()) {
            if (!file.folder.isEmpty()) {
                // Stored before the append, when the sizes still give the new row's place: with 3
                // rows and 1 fresh one it is 4, which is read below as fresh[4 - 3].
                folderRows.insert(file.folder, _rows.size() + fresh.size());
            }
            fresh.append(rowOf(file.folder, {joining}));
            continue;
        }
        Row &row = *known < _rows.size() ? _rows[*known] : fresh[*known - _rows.size()];
        row.files.append(joining);
        ++countOf(row.tally, joining.mark);
        row.bytes += file.size;
        // Files that joined a fresh row are counted when that row is appended below; counting them
        // here too would double them.
        if (*known < _rows.size()) {
            ++_fileCount;
            grown.insert(*known);
        }
    }
    if (!grown.isEmpty()) {
        // Set before the signals, so that a slot that asks for a mark gets an index with the new
        // files in it.
        _placesStale = true;
        for (const qsizetype at : std::as_const(grown)) {
            const QModelIndex changed = index(static_cast<int>(at));
            Q_EMIT dataChanged(changed, changed, {SizeRole, MarkRole, FileCountRole});
        }
    }
    if (!fresh.isEmpty()) {
        const auto first = static_cast<int>(_rows.size());
        beginInsertRows({}, first, first + static_cast<int>(fresh.size()) - 1);
        for (Row &row : fresh) {
            _fileCount += row.files.size();
            _rows.append(std::move(row));
        }
        _placesStale = true;
        endInsertRows();
    }
    return joined;
}

SendBatchModel::Removal SendBatchModel::removeAt(qsizetype row)
{
    if (row < 0 || row >= _rows.size()) {
        return {};
    }
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    // The place is kept with the row, because restore() needs it to put the row back.
    Removal removal{{{row, _rows.takeAt(row)}}};
    _fileCount -= removal.rows.constFirst().second.files.size();
    _placesStale = true;
    endRemoveRows();
    return removal;
}

SendBatchModel::Removal SendBatchModel::clear()
{
    if (_rows.isEmpty()) {
        return {};
    }
    // The rows are copied out in ascending places, the order restore() depends on.
    Removal removal;
    for (qsizetype row = 0; row < _rows.size(); ++row) {
        removal.rows.append({row, _rows.at(row)});
    }
    beginRemoveRows({}, 0, static_cast<int>(_rows.size()) - 1);
    _rows.clear();
    _fileCount = 0;
    _placesStale = true;
    endRemoveRows();
    return removal;
}

void SendBatchModel::restore(const Removal &removal)
{
    QSet<QString> paths;
    for (const Row &row : std::as_const(_rows)) {
        for (const File &file : row.files) {
            paths.insert(file.file.path);
        }
    }
    // In ascending places, so that each row finds the ones before it already back.
    for (const auto &[place, row] : removal.rows) {
        QList<File> absent;
        for (const File &file : row.files) {
            if (!paths.contains(file.file.path)) {
                paths.insert(file.file.path);
                absent.append(file);
            }
        }
        if (!absent.isEmpty()) {
            // A place past the end is brought back to it: place 5 in a batch of 3 rows becomes 3.
            // The row is counted anew, since files whose paths are back in the batch were left out
            // of it.
            insertRow(std::min(place, _rows.size()), rowOf(row.folder, std::move(absent)));
        }
    }
}

void SendBatchModel::setMark(quint64 id, FileMark mark)
{
    const auto place = places().constFind(id);
    if (place == places().cend()) {
        return;
    }
    const auto [rowIndex, fileIndex] = *place;
    Row &row = _rows[rowIndex];
    File &file = row.files[fileIndex];
    if (file.mark == mark) {
        return;
    }
    // The file moves from one count to the other, so the tally still adds up to the number of
    // files in the row.
    --countOf(row.tally, file.mark);
    ++countOf(row.tally, mark);
    file.mark = mark;
    const QModelIndex at = index(static_cast<int>(rowIndex));
    Q_EMIT dataChanged(at, at, {MarkRole, SentCountRole, FailedCountRole});
}

void SendBatchModel::setAllMarks(FileMark mark)
{
    // ids() returns a list of its own, and setMark() moves no rows. Files that already have the
    // mark emit nothing.
    for (const quint64 id : ids()) {
        setMark(id, mark);
    }
}
