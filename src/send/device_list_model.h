#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// The receivers heard on the network, in the order they were first heard, and the ones chosen
// among them. Each change touches only the rows it concerns, so the page keeps its other rows.
class DeviceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Send screen's state owns its device list.")

public:
    enum Role { IpRole = Qt::UserRole + 1, NameRole, SelectedRole };
    Q_ENUM(Role)

    struct Device {
        QString ip;
        QString name;
        bool operator==(const Device &) const = default;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Device> &devices() const { return _devices; }
    // In the order they were chosen.
    const QStringList &selected() const { return _selected; }
    bool isSelected(const QString &ip) const { return _selected.contains(ip); }
    bool allSelected() const { return _selected.size() == _devices.size(); }
    // The listed name, or the address itself.
    QString nameFor(const QString &ip) const;

    // An announcement: a known address keeps its place and takes the new name. With autoSelect,
    // a lone device is chosen by itself while nothing is chosen; once more than one is listed,
    // none is (a forged device must never be chosen for the user), and a choice made that way
    // is withdrawn. Answers whether anything changed.
    bool heard(const QString &ip, const QString &name, bool autoSelect);
    // Drops that device's own row (its address, under that name) and its choice.
    bool lost(const QString &ip, const QString &name);
    void toggle(const QString &ip);
    // Clears a full selection; otherwise selects exactly the listed addresses.
    void toggleAll();

    // While nobody listened for announcements the list may have gone stale: from here on it
    // notes who is heard again, and dropUnconfirmed() removes the others.
    void startConfirming();
    // Answers whether anything was removed.
    bool dropUnconfirmed();

private:
    qsizetype rowOf(const QString &ip) const;
    void touch(qsizetype row, const QList<int> &roles);

    QList<Device> _devices;
    QStringList _selected;
    QSet<QString> _unconfirmed;
    // The selection was made by heard(), not by the user.
    bool _autoSelected = false;
};
