/*
 * Keeps, per receiver address, the set of file ids it has stored, and derives from it what a
 * resumed send must still carry.
 */
#include "send_batch.h"

#include <algorithm>

bool SendDeliveries::has(const QString &address, quint64 file) const
{
    const auto stored = _stored.constFind(address);
    return stored != _stored.cend() && stored->contains(file);
}

bool SendDeliveries::everyoneHas(const QStringList &addresses, quint64 file) const
{
    // With no addresses this is true, so missing() then counts nothing.
    return std::all_of(addresses.cbegin(), addresses.cend(),
                       [&](const QString &address) { return has(address, file); });
}

QList<QList<int>> SendDeliveries::plans(const QStringList &addresses,
                                        const QList<quint64> &files) const
{
    // A receiver that lacks nothing still gets an empty plan, which keeps the plans parallel to
    // the addresses.
    QList<QList<int>> plans;
    for (const QString &address : addresses) {
        QList<int> plan;
        for (int position = 0; position < files.size(); ++position) {
            if (!has(address, files[position])) {
                plan.append(position);
            }
        }
        plans.append(plan);
    }
    return plans;
}

int SendDeliveries::missing(const QStringList &addresses, const QList<quint64> &files) const
{
    return static_cast<int>(std::count_if(
        files.cbegin(), files.cend(), [&](quint64 file) { return !everyoneHas(addresses, file); }));
}
