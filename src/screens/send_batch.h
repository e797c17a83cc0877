#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Which files of the batch each receiver has stored, so that resuming sends each receiver only
// what it lacks. Files are the batch's ids. Pure: no I/O.
class SendDeliveries {
public:
    void record(const QString &address, quint64 file) { _stored[address].insert(file); }
    bool has(const QString &address, quint64 file) const;
    // Whether every one of the addresses has the file.
    bool everyoneHas(const QStringList &addresses, quint64 file) const;
    // For each address, the positions in files of those it lacks, in batch order.
    QList<QList<int>> plans(const QStringList &addresses, const QList<quint64> &files) const;
    // How many of files at least one of the addresses lacks.
    int missing(const QStringList &addresses, const QList<quint64> &files) const;
    void clear() { _stored.clear(); }

private:
    QHash<QString, QSet<quint64>> _stored;
};

// Four dot-separated groups of one to three digits; no range check.
bool hasIpv4Shape(const QString &text);
