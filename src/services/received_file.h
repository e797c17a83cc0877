#pragma once

#include "file_identity.h"

#include <QByteArrayView>
#include <QFile>
#include <QString>

#include <span>
#include <vector>

// A file being received: written under its temporary name (FileNames::temporaryName) beside
// its final name and moved there only once it is whole and on disk. Names already taken in the
// folder are never overwritten. Destroying an uncommitted file removes the temporary file it
// created: nothing resumes from one, and left behind they would fill the disk and shift the
// names of later files.
class ReceivedFile {
public:
    ReceivedFile() = default;
    ~ReceivedFile();
    ReceivedFile(const ReceivedFile &) = delete;
    ReceivedFile &operator=(const ReceivedFile &) = delete;

    // Why no file can be created in directory right now (missing, not a folder, another user's
    // folder or link, or the system's reason; naming the folder), or nothing when one can.
    static QString creationProblem(const QString &directory);

    // Creates the temporary file for the first free form of cleanName. Throws TransferError.
    void open(const QString &directory, const QString &cleanName);
    // Throws TransferError.
    void write(QByteArrayView data);
    // Up to max bytes of free space in the write buffer, so that data can be received straight
    // into it; append(n) then takes the first n of them. The buffer reaches the disk in large
    // writes, or sooner through writeBuffered(), which leaves the room where it is. All three
    // throw TransferError.
    std::span<char> room(qint64 max);
    void append(qint64 n);
    void writeBuffered();
    // Flushes, syncs and renames to the final name (the next free one if it was taken
    // meanwhile). Throws TransferError. Answers the path written.
    QString commit();
    // The committed file as it was written.
    const FileIdentity &identity() const { return _identity; }

    bool isOpen() const { return _part.isOpen(); }
    const QString &storedName() const { return _storedName; }

private:
    [[noreturn]] void fail() const;
    void removePart();
    void writeOut(const char *data, qint64 size);
    void startWriteback();

    QString _directory;
    QString _cleanName;
    QString _storedName;
    int _candidate = 0;
    QFile _part;
    bool _committed = false;
    FileIdentity _identity;
    qint64 _written = 0;
    qint64 _writebackStart = 0;
    std::vector<char> _buffer;
    qint64 _buffered = 0;      // end of the data in _buffer
    qint64 _bufferWritten = 0; // end of what of it went to the file
};
