#pragma once

#include "send_run.h"
#include "transfer_vocabulary.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <utility>

// The files chosen for sending, each with its mark, shown as rows: a file chosen by itself, or a
// chosen folder as one row of all its files, with their count, size and a mark summed from
// theirs. A file keeps its id whatever happens to the rows around it, so that a run's late
// events find the file they were sent for, or nothing.
class SendBatchModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The Send screen's state owns its batch.")

public:
    enum Role {
        PathRole = Qt::UserRole + 1,
        NameRole,
        SizeRole,
        MarkRole,
        IsFolderRole,
        FileCountRole,
        SentCountRole,
        FailedCountRole,
    };
    Q_ENUM(Role)

    struct File {
        quint64 id = 0;
        SendFile file;
        Transfer::FileMark mark = Transfer::FileMark::Pending;
    };

    // How many of a row's files carry each mark, by the mark's value.
    using Tally = std::array<qsizetype, 4>;
    // A row's mark: sending while any of its files is, failed when any did, sent when all were,
    // otherwise waiting.
    static Transfer::FileMark summedMark(const Tally &tally);

    struct Row {
        // The chosen folder's path; empty for a file chosen by itself.
        QString folder;
        QList<File> files;
        Tally tally{};
        qint64 bytes = 0;

        bool isFolder() const { return !folder.isEmpty(); }
        // The folder's name as the receiver gets it, or the file's own.
        QString name() const;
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
    // Every file, row after row, in the order they are sent.
    QList<SendFile> files() const;
    QList<quint64> ids() const;
    // Files, not rows.
    qsizetype count() const { return _fileCount; }
    bool isEmpty() const { return _rows.isEmpty(); }
    qint64 totalBytes() const;
    // Pending for an id that is not (or no longer) in the batch.
    Transfer::FileMark markOf(quint64 id) const;
    bool hasMark(Transfer::FileMark mark) const;

    // Appends the files not in the batch yet, in the given order: a folder's files join its row
    // (made when it is not there yet). Answers how many files joined.
    qsizetype add(const QList<SendFile> &chosen);
    // Takes out the row, with all the files of a folder.
    Removal removeAt(qsizetype row);
    Removal clear();
    // Puts removed rows back at their places (or the end, when the batch has shrunk since), with
    // their ids and marks; a path that is in the batch again meanwhile is not added twice.
    void restore(const Removal &removal);
    // Nothing for an id that left the batch.
    void setMark(quint64 id, Transfer::FileMark mark);
    void setAllMarks(Transfer::FileMark mark);

private:
    // The row and the place in it of each file's id; made again after rows come or go.
    const QHash<quint64, std::pair<qsizetype, qsizetype>> &places() const;
    void insertRow(qsizetype at, Row row);

    QList<Row> _rows;
    qsizetype _fileCount = 0;
    quint64 _nextId = 1;
    mutable QHash<quint64, std::pair<qsizetype, qsizetype>> _places;
    mutable bool _placesStale = false;
};
