#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// Which files of the batch each receiver has stored, so that resuming sends each receiver only
// what it lacks, and the batch id it knows the batch by, so that it keeps the rest with them.
// Files are the batch's ids. Pure: no I/O.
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
    // Empty for an address not sent this batch yet.
    QString batchIdOf(const QString &address) const { return _batchIds.value(address); }
    void setBatchId(const QString &address, const QString &batchId)
    {
        _batchIds.insert(address, batchId);
    }
    void clear()
    {
        _stored.clear();
        _batchIds.clear();
    }

private:
    QHash<QString, QSet<quint64>> _stored;
    QHash<QString, QString> _batchIds;
};
