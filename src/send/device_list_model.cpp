/*
 * Keeps the receivers as rows in the order first heard, with the chosen addresses in a separate
 * list. heard() and lost() change the rows and may change the selection; toggle() and toggleAll()
 * change only the selection. startConfirming() opens a round in which heard() crosses addresses
 * off, and dropUnconfirmed() ends it by removing the rest. Rows and selection are tied only by the
 * address, so a removed row must also leave the selection.
 */
#include "device_list_model.h"

#include "control_characters.h"

#include <algorithm>
#include <utility>

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: rows have no children.
    return parent.isValid() ? 0 : static_cast<int>(_devices.size());
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid)) {
        return {};
    }
    const Device &device = _devices.at(index.row());
    switch (role) {
    case IpRole:
        return device.ip;
    case Qt::DisplayRole:
    case NameRole:
        // Whatever a peer calls itself, it cannot reorder or break the row.
        return ControlCharacters::escaped(device.name);
    case SelectedRole:
        return isSelected(device.ip);
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    return {{IpRole, "ip"}, {NameRole, "name"}, {SelectedRole, "selected"}};
}

qsizetype DeviceListModel::rowOf(const QString &ip) const
{
    const auto device = std::find_if(_devices.cbegin(), _devices.cend(),
                                     [&](const Device &each) { return each.ip == ip; });
    return device == _devices.cend() ? -1 : device - _devices.cbegin();
}

void DeviceListModel::touch(qsizetype row, const QList<int> &roles)
{
    // A row of -1 is passed over, so callers can hand in rowOf() unchecked.
    if (row >= 0) {
        const QModelIndex at = index(static_cast<int>(row));
        Q_EMIT dataChanged(at, at, roles);
    }
}

QString DeviceListModel::nameFor(const QString &ip) const
{
    const qsizetype row = rowOf(ip);
    return row < 0 ? ip : _devices.at(row).name;
}

bool DeviceListModel::heard(const QString &ip, const QString &name, bool autoSelect)
{
    _unconfirmed.remove(ip);
    bool changed = false;
    qsizetype row = rowOf(ip);
    if (row < 0) {
        row = _devices.size();
        beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
        _devices.append({ip, name});
        endInsertRows();
        changed = true;
    } else if (_devices[row].name != name) {
        _devices[row].name = name;
        touch(row, {NameRole, Qt::DisplayRole});
        changed = true;
    }
    // The size is tested first, so the flag is cleared only when a second device is there. Heard
    // alone with autoSelect, A is chosen; when B follows, A is unchosen and neither is selected.
    if (_devices.size() > 1 && std::exchange(_autoSelected, false)) {
        // The selection is emptied before the rows are touched, so a view that reads them again
        // sees them unselected.
        for (const QString &chosen : std::exchange(_selected, {})) {
            touch(rowOf(chosen), {SelectedRole});
        }
        changed = true;
    } else if (autoSelect && _selected.isEmpty() && _devices.size() == 1) {
        _selected.append(ip);
        _autoSelected = true;
        touch(row, {SelectedRole});
        changed = true;
    }
    return changed;
}

bool DeviceListModel::lost(const QString &ip, const QString &name)
{
    // A name lost at an address that announces another since is not this row's loss; nor is a
    // lookalike name at another address.
    const qsizetype row = rowOf(ip);
    if (row < 0 || _devices[row].name != name) {
        return false;
    }
    _selected.removeAll(ip);
    beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
    _devices.removeAt(row);
    endRemoveRows();
    return true;
}

void DeviceListModel::toggle(const QString &ip)
{
    // From here the selection is the user's own, and heard() no longer withdraws it.
    _autoSelected = false;
    if (_selected.removeAll(ip) == 0) {
        _selected.append(ip);
    }
    touch(rowOf(ip), {SelectedRole});
}

void DeviceListModel::toggleAll()
{
    _autoSelected = false;
    // Read before the clear, which would change the answer.
    const bool clear = allSelected();
    _selected.clear();
    if (!clear) {
        for (const Device &device : std::as_const(_devices)) {
            _selected.append(device.ip);
        }
    }
    // An empty list has no first or last row to report.
    if (!_devices.isEmpty()) {
        Q_EMIT dataChanged(index(0), index(static_cast<int>(_devices.size()) - 1), {SelectedRole});
    }
}

void DeviceListModel::startConfirming()
{
    _unconfirmed.clear();
    for (const Device &device : std::as_const(_devices)) {
        _unconfirmed.insert(device.ip);
    }
}

bool DeviceListModel::dropUnconfirmed()
{
    const QSet<QString> stale = std::exchange(_unconfirmed, {});
    bool changed = false;
    for (const QString &ip : stale) {
        // Looked up afresh, because each removal shifts the rows after it; -1 means lost() took
        // the device meanwhile. With A, B and C noted and only B heard since, A and C go.
        const qsizetype row = rowOf(ip);
        if (row < 0) {
            continue;
        }
        _selected.removeAll(ip);
        beginRemoveRows({}, static_cast<int>(row), static_cast<int>(row));
        _devices.removeAt(row);
        endRemoveRows();
        changed = true;
    }
    return changed;
}
