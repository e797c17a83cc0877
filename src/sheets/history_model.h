#pragma once

#include "history_entry.h"
#include "language_service.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

// Rows of one batch with one peer, in the order the history lists them (newest first); a
// request that never became a transfer stands alone.
struct HistoryGroup {
    QList<HistoryEntry> entries;

    HistoryEntry::Direction direction() const { return entries.constFirst().direction; }
    bool isRequest() const { return entries.constFirst().isRequest(); }
};

// Consecutive rows of the same batch and peer make one group. Pure.
QList<HistoryGroup> groupHistory(const QList<HistoryEntry> &entries);
// Whether later (listed after earlier) belongs to earlier's group. Pure.
bool continuesGroup(const HistoryEntry &earlier, const HistoryEntry &later);

// The History sheet's batches as QML lists them, in the language of the moment.
class HistoryModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by HistoryState")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        // "sent", "received" or "request".
        KindRole = Qt::UserRole + 1,
        // "Sent to NAME · ADDRESS", or a request's whole line.
        TitleRole,
        TimeRole,
        // Each file as {name, detail, failed, openable}, oldest first: shown text, escaped.
        FilesRole,
        // A sent batch with a file still there.
        CanSendAgainRole,
        // A received batch with a file stored.
        CanOpenFolderRole,
    };
    Q_ENUM(Role)

    explicit HistoryModel(QObject *parent = nullptr)
        : QAbstractListModel(parent)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int count() const { return static_cast<int>(_groups.size()); }
    const QList<HistoryGroup> &groups() const { return _groups; }
    void setGroups(QList<HistoryGroup> groups, AppLanguage language);
    void removeGroup(int row);
    // Older groups after the listed ones; a first group that continues the last listed one
    // joins it.
    void appendGroups(QList<HistoryGroup> groups);

Q_SIGNALS:
    void countChanged();

private:
    QList<HistoryGroup> _groups;
    AppLanguage _language = AppLanguage::enUS;
};
