#include "received_file.h"

#include "transfer_errors.h"
#include "utils/file_names.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Dirty data handed to the disk in steps of this size while the file arrives, so that the
// final sync has little left to do.
constexpr qint64 writebackStep = 8 * 1024 * 1024;
// Received data is written in pieces of this size: a quarter of the system calls that
// network-sized writes would take.
constexpr qint64 writeBufferSize = 256 * 1024;

bool nameTaken(const QDir &directory, const QString &name)
{
    // exists() follows links; a dangling link still occupies the name.
    const auto taken = [&](const QString &n) {
        const QFileInfo info(directory.filePath(n));
        return info.exists() || info.isSymLink();
    };
    return taken(name) || taken(name + FileNames::partSuffix);
}

// Renames without ever replacing an existing entry.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
#if defined(Q_OS_LINUX)
    return ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
#elif defined(Q_OS_MACOS)
    return ::renamex_np(from.constData(), to.constData(), RENAME_EXCL);
#else
    if (::link(from.constData(), to.constData()) != 0) {
        return -1;
    }
    return ::unlink(from.constData());
#endif
}

int syncFile(int fd)
{
#if defined(Q_OS_MACOS)
    // fsync on macOS does not reach the platter; F_FULLFSYNC does.
    if (::fcntl(fd, F_FULLFSYNC) == 0) {
        return 0;
    }
#endif
    return ::fsync(fd);
}

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

void ReceivedFile::open(const QString &directory, const QString &cleanName)
{
    _directory = directory;
    _cleanName = cleanName;
    const QDir dir(directory);
    for (;; ++_candidate) {
        _storedName = FileNames::candidateName(cleanName, _candidate);
        if (nameTaken(dir, _storedName)) {
            continue;
        }
        _part.setFileName(dir.filePath(_storedName + FileNames::partSuffix));
        // NewOnly: a file that appeared since the check is never truncated.
        if (_part.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            return;
        }
        if (!_part.exists()) {
            fail();
        }
    }
}

ReceivedFile::~ReceivedFile()
{
    // An interrupted file keeps every byte that arrived.
    if (_part.isOpen() && _buffered > _bufferWritten) {
        _part.write(_buffer.data() + _bufferWritten, _buffered - _bufferWritten);
    }
}

void ReceivedFile::write(QByteArrayView data)
{
    writeBuffered();
    writeOut(data.data(), data.size());
}

std::span<char> ReceivedFile::room(qint64 max)
{
    if (_buffer.empty()) {
        _buffer.resize(writeBufferSize);
    }
    return {_buffer.data() + _buffered,
            static_cast<std::size_t>(std::min(max, writeBufferSize - _buffered))};
}

void ReceivedFile::append(qint64 n)
{
    _buffered += n;
    if (_buffered == writeBufferSize) {
        writeBuffered();
        _buffered = _bufferWritten = 0;
    }
}

void ReceivedFile::writeBuffered()
{
    writeOut(_buffer.data() + _bufferWritten, _buffered - _bufferWritten);
    _bufferWritten = _buffered;
}

void ReceivedFile::writeOut(const char *data, qint64 size)
{
    if (size == 0) {
        return;
    }
    if (_part.write(data, size) != size) {
        fail();
    }
    _written += size;
    if (_written - _writebackStart >= writebackStep) {
        startWriteback();
    }
}

void ReceivedFile::startWriteback()
{
#if defined(Q_OS_LINUX)
    // Starts writeback of the last step without waiting for it.
    ::sync_file_range(_part.handle(), _writebackStart, _written - _writebackStart,
                      SYNC_FILE_RANGE_WRITE);
#endif
    _writebackStart = _written;
}

QString ReceivedFile::commit()
{
    writeBuffered();
    if (!_part.flush() || syncFile(_part.handle()) != 0) {
        fail();
    }
    _part.close();
    const QDir dir(_directory);
    const QByteArray from = QFile::encodeName(_part.fileName());
    for (;; ++_candidate) {
        const QString target = dir.filePath(FileNames::candidateName(_cleanName, _candidate));
        if (renameNoReplace(from, QFile::encodeName(target)) == 0) {
            _storedName = FileNames::candidateName(_cleanName, _candidate);
            break;
        }
        if (errno != EEXIST) {
            throw TransferError(errnoText(errno));
        }
    }
    // The rename itself must survive a crash too.
    const int dirFd = ::open(QFile::encodeName(_directory).constData(), O_RDONLY);
    if (dirFd >= 0) {
        syncFile(dirFd);
        ::close(dirFd);
    }
    return dir.filePath(_storedName);
}

void ReceivedFile::fail() const
{
    throw TransferError(_part.errorString());
}
