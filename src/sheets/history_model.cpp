/*
 * Groups history rows into batches and serves each batch to QML as one list row. groupHistory
 * builds the groups from rows listed newest first, and the model makes texts and flags from them
 * whenever data is asked. setGroups replaces the list, appendGroups extends it at the old end, and
 * both depend on no group being empty. continuesGroup is the single test of belonging together,
 * within a page and across two.
 */
#include "history_model.h"

#include "control_characters.h"
#include "formatters.h"
#include "history_text.h"

#include <QFileInfo>
#include <QVariantMap>

bool continuesGroup(const HistoryEntry &earlier, const HistoryEntry &later)
{
    // Rows without a batch id never join, so each file sent alone stands alone.
    return !earlier.isRequest() && !later.isRequest() && !earlier.batchId.isEmpty() &&
           earlier.batchId == later.batchId && earlier.direction == later.direction &&
           earlier.peerAddress == later.peerAddress;
}

QList<HistoryGroup> groupHistory(const QList<HistoryEntry> &entries)
{
    QList<HistoryGroup> groups;
    for (const HistoryEntry &entry : entries) {
        // Only the last row of the last group is compared, so a batch interrupted by another is
        // listed twice: rows A, A, B, A give three groups.
        if (!groups.isEmpty() && continuesGroup(groups.constLast().entries.constLast(), entry)) {
            groups.last().entries.append(entry);
        } else {
            groups.append({{entry}});
        }
    }
    return groups;
}

int HistoryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant HistoryModel::data(const QModelIndex &index, int role) const
{
    // Also refuses a row outside the list, which at() below could not take.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const HistoryGroup &group = _groups.at(index.row());
    // The newest row speaks for the batch: direction and peer address are the same in all its
    // rows, and the time shown is this row's.
    const HistoryEntry &first = group.entries.constFirst();
    const bool sent = group.direction() == HistoryEntry::Direction::sent;
    switch (role) {
    case KindRole:
        return group.isRequest() ? QStringLiteral("request")
               : sent            ? QStringLiteral("sent")
                                 : QStringLiteral("received");
    case Qt::DisplayRole:
    case TitleRole:
        return group.isRequest() ? HistoryText::requestLine(_language, first)
                                 : HistoryText::batchLine(_language, first);
    case TimeRole:
        return HistoryText::time(first.time);
    case FilesRole: {
        if (group.isRequest()) {
            return QVariantList();
        }
        QVariantList files;
        // Oldest first, as they were sent (HistoryState::openFile counts the same way).
        for (auto it = group.entries.crbegin(); it != group.entries.crend(); ++it) {
            // A row without a file name still gets its place, because openFile finds the file by
            // its position in this list.
            const QString name = it->fileName.isEmpty() ? QStringLiteral("?")
                                                        : ControlCharacters::escaped(it->fileName);
            files.append(QVariantMap{
                {QStringLiteral("name"), name},
                {QStringLiteral("detail"), formatBytes(it->size) + QStringLiteral(" · ") +
                                               HistoryText::result(_language, *it)},
                {QStringLiteral("failed"), it->result != HistoryEntry::Result::completed},
                {QStringLiteral("openable"), !sent && !it->path.isEmpty() &&
                                                 it->result == HistoryEntry::Result::completed}});
        }
        return files;
    }
    // The disk is asked on each call; one file still there is enough.
    case CanSendAgainRole:
        if (!sent) {
            return false;
        }
        for (const HistoryEntry &entry : group.entries) {
            if (QFileInfo(entry.path).isFile()) {
                return true;
            }
        }
        return false;
    case CanOpenFolderRole:
        if (sent || group.isRequest()) {
            return false;
        }
        // Only the recorded path counts here, not the disk: HistoryState::openFolder opens the
        // folder even when the file has gone.
        for (const HistoryEntry &entry : group.entries) {
            if (!entry.path.isEmpty()) {
                return true;
            }
        }
        return false;
    default:
        return {};
    }
}

QHash<int, QByteArray> HistoryModel::roleNames() const
{
    return {{KindRole, "kind"},
            {TitleRole, "title"},
            {TimeRole, "time"},
            {FilesRole, "files"},
            {CanSendAgainRole, "canSendAgain"},
            {CanOpenFolderRole, "canOpenFolder"}};
}

void HistoryModel::setGroups(QList<HistoryGroup> groups, AppLanguage language)
{
    // Taken before the swap, so that countChanged is sent only when the number of groups differs.
    // The reset makes views read everything again, which a change of language needs too.
    const int before = count();
    beginResetModel();
    _groups = std::move(groups);
    _language = language;
    endResetModel();
    if (count() != before) {
        Q_EMIT countChanged();
    }
}

void HistoryModel::removeGroup(int row)
{
    if (row < 0 || row >= count()) {
        return;
    }
    // The removal must stand between begin and end, or attached views lose track of their rows.
    beginRemoveRows({}, row, row);
    _groups.removeAt(row);
    endRemoveRows();
    Q_EMIT countChanged();
}

void HistoryModel::appendGroups(QList<HistoryGroup> groups)
{
    // Joining keeps a batch longer than one page in one group: with a last group of 300 rows and
    // new groups of 20 and 5, where the 20 continue it, that group grows to 320 and the count
    // rises by one.
    if (!groups.isEmpty() && !_groups.isEmpty() &&
        continuesGroup(_groups.constLast().entries.constLast(),
                       groups.constFirst().entries.constFirst())) {
        _groups.last().entries.append(groups.takeFirst().entries);
        const QModelIndex last = index(count() - 1);
        // Without a list of roles, every role of the row is read again; its files have grown.
        Q_EMIT dataChanged(last, last);
    }
    // Also the case when the only new group was joined above; an insertion of no rows would give
    // beginInsertRows a last row before the first.
    if (groups.isEmpty()) {
        return;
    }
    // The last row is inclusive: 5 groups listed and 2 new ones insert rows 5 to 6.
    beginInsertRows({}, count(), count() + static_cast<int>(groups.size()) - 1);
    _groups.append(std::move(groups));
    endInsertRows();
    Q_EMIT countChanged();
}
