#pragma once

#include <QHash>
#include <QString>

// The name last listed at each address, kept after discovery stops so that the history can
// name the receiver of a send. Bounded: a flood of announcements forgets, never grows. Pure.
class PeerNames {
public:
    static constexpr qsizetype maxAddresses = 1024;

    void heard(const QString &address, const QString &name)
    {
        if (_names.size() >= maxAddresses && !_names.contains(address)) {
            _names.clear();
        }
        _names.insert(address, name);
    }
    QString nameAt(const QString &address) const { return _names.value(address); }

private:
    QHash<QString, QString> _names;
};
