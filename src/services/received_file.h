#pragma once

#include <QByteArrayView>
#include <QFile>
#include <QString>

// A file being received: written to "<name>.part" beside its final name and moved there only
// once it is whole and on disk. Names already taken in the folder are never overwritten.
// Destroying an uncommitted file leaves the ".part" file with whatever arrived.
class ReceivedFile {
public:
    ReceivedFile() = default;
    ReceivedFile(const ReceivedFile &) = delete;
    ReceivedFile &operator=(const ReceivedFile &) = delete;

    // Creates the ".part" file under the first free form of cleanName. Throws TransferError.
    void open(const QString &directory, const QString &cleanName);
    // Throws TransferError.
    void write(QByteArrayView data);
    // Flushes, syncs and renames to the final name (the next free one if it was taken
    // meanwhile). Throws TransferError. Answers the path written.
    QString commit();

    bool isOpen() const { return _part.isOpen(); }
    const QString &storedName() const { return _storedName; }

private:
    [[noreturn]] void fail() const;
    void startWriteback();

    QString _directory;
    QString _cleanName;
    QString _storedName;
    int _candidate = 0;
    QFile _part;
    qint64 _written = 0;
    qint64 _writebackStart = 0;
};
