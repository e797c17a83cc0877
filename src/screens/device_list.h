#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The receivers heard on the network, in the order they were first heard, and the ones chosen
// among them. Pure: no I/O.
class DeviceList {
public:
    struct Device {
        QString ip;
        QString name;
        bool operator==(const Device &) const = default;
    };

    const QList<Device> &devices() const { return _devices; }
    // In the order they were chosen.
    const QStringList &selected() const { return _selected; }
    bool isSelected(const QString &ip) const { return _selected.contains(ip); }
    bool allSelected() const { return _selected.size() == _devices.size(); }
    // The listed name, or the address itself.
    QString nameFor(const QString &ip) const;

    // An announcement: a known address keeps its place and takes the new name. With autoSelect,
    // an empty selection takes this address. Answers whether anything changed.
    bool heard(const QString &ip, const QString &name, bool autoSelect);
    // Drops every entry with that name or that address; only that address leaves the selection.
    bool lost(const QString &ip, const QString &name);
    void toggle(const QString &ip);
    // Clears a full selection; otherwise selects exactly the listed addresses.
    void toggleAll();

private:
    QList<Device> _devices;
    QStringList _selected;
};
