#pragma once

#include "send_run.h"
#include "transfer_vocabulary.h"

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <utility>

// The files chosen for sending, each with its mark. A file keeps its id whatever happens to the
// rows around it, so that a run's late events find the file they were sent for, or nothing.
class SendBatchModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Send screen's state owns its batch.")

public:
    enum Role { PathRole = Qt::UserRole + 1, NameRole, SizeRole, MarkRole };
    Q_ENUM(Role)

    struct Row {
        quint64 id = 0;
        SendFile file;
        Transfer::FileMark mark = Transfer::FileMark::Pending;
    };

    // Rows taken out, each with the place it had, so that they can be put back as they were.
    struct Removal {
        QList<std::pair<qsizetype, Row>> rows;
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Row> &rows() const { return _rows; }
    QList<SendFile> files() const;
    QList<quint64> ids() const;
    qsizetype count() const { return _rows.size(); }
    bool isEmpty() const { return _rows.isEmpty(); }
    qint64 totalBytes() const;
    // Pending for an id that is not (or no longer) in the batch.
    Transfer::FileMark markOf(quint64 id) const;
    bool hasMark(Transfer::FileMark mark) const;

    // Appends the files not in the batch yet, in the given order; answers how many joined.
    qsizetype add(const QList<SendFile> &chosen);
    Removal removeAt(qsizetype row);
    Removal clear();
    // Puts removed rows back at their places (or the end, when the batch has shrunk since), with
    // their ids and marks; a path that is in the batch again meanwhile is not added twice.
    void restore(const Removal &removal);
    // Nothing for an id that left the batch.
    void setMark(quint64 id, Transfer::FileMark mark);
    void setAllMarks(Transfer::FileMark mark);

private:
    qsizetype rowOf(quint64 id) const;

    QList<Row> _rows;
    quint64 _nextId = 1;
};
