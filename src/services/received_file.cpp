#include "received_file.h"

#include "transfer_errors.h"
#include "utils/file_names.h"

#include <QDir>
#include <QTemporaryFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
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
    // Anything there takes the name, a dangling link too (lstat does not follow it).
    const auto taken = [&](const QString &n) {
        struct stat entry {};
        return ::lstat(QFile::encodeName(directory.filePath(n)).constData(), &entry) == 0;
    };
    return taken(name) || taken(FileNames::temporaryName(name));
}

// A second name for the file, then the first one gone: never replaces an existing entry, on
// any file system with links.
int linkThenUnlink(const QByteArray &from, const QByteArray &to)
{
    if (::link(from.constData(), to.constData()) != 0) {
        return -1;
    }
    return ::unlink(from.constData());
}

// Renames without ever replacing an existing entry; errno EEXIST when the name is taken.
int renameNoReplace(const QByteArray &from, const QByteArray &to)
{
#if defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
#if defined(Q_OS_LINUX)
    const int result =
        ::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE);
#else
    const int result = ::renamex_np(from.constData(), to.constData(), RENAME_EXCL);
#endif
    // Network mounts, some FUSE file systems and older volumes refuse this kind of rename.
    if (result != 0 &&
        (errno == EINVAL || errno == ENOSYS || errno == ENOTSUP || errno == EOPNOTSUPP)) {
        return linkThenUnlink(from, to);
    }
    return result;
#else
    return linkThenUnlink(from, to);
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
        _part.setFileName(dir.filePath(FileNames::temporaryName(_storedName)));
        // NewOnly: a file that appeared since the check is never truncated.
        if (_part.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
            return;
        }
        if (!_part.exists()) {
            fail();
        }
    }
}

QString ReceivedFile::creationProblem(const QString &directory)
{
    const QString shown = QDir::toNativeSeparators(directory);
    const QByteArray path = QFile::encodeName(directory);
    struct stat entry {};
    if (directory.isEmpty() || ::lstat(path.constData(), &entry) != 0) {
        return QStringLiteral("Folder %1 does not exist").arg(shown);
    }
    // Someone else's folder, or a link someone else placed, could send the files anywhere.
    const uid_t user = ::geteuid();
    if (entry.st_uid != user) {
        return QStringLiteral("Folder %1 belongs to another user").arg(shown);
    }
    if (S_ISLNK(entry.st_mode) && ::stat(path.constData(), &entry) != 0) {
        return QStringLiteral("Folder %1 does not exist").arg(shown);
    }
    if (!S_ISDIR(entry.st_mode)) {
        return QStringLiteral("%1 is not a folder").arg(shown);
    }
    if (entry.st_uid != user) {
        return QStringLiteral("Folder %1 belongs to another user").arg(shown);
    }
    QTemporaryFile probe(QDir(directory).filePath(QStringLiteral(".write-check-XXXXXX")));
    if (probe.open()) {
        return {};
    }
    return QStringLiteral("Cannot create files in folder %1 (%2)")
        .arg(QDir::toNativeSeparators(directory), probe.errorString());
}

ReceivedFile::~ReceivedFile()
{
    if (!_committed && !_part.fileName().isEmpty()) {
        removePart();
    }
}

void ReceivedFile::removePart()
{
    const QByteArray path = QFile::encodeName(_part.fileName());
    // Only the file this transfer created: whatever took its name since is left alone.
    struct stat ours {};
    struct stat there {};
    const bool same = _part.isOpen() && ::fstat(_part.handle(), &ours) == 0 &&
                      ::lstat(path.constData(), &there) == 0 && ours.st_dev == there.st_dev &&
                      ours.st_ino == there.st_ino;
    _part.close();
    if (same) {
        ::unlink(path.constData());
    }
}

void ReceivedFile::write(QByteArrayView data)
{
    writeBuffered();
    writeOut(data.data(), data.size());
}

std::span<char> ReceivedFile::room(qint64 max)
{
    // Grown as the data comes, up to its full size: a small file fills no more than it uses.
    const auto held = static_cast<qint64>(_buffer.size());
    if (held - _buffered < max && held < writeBufferSize) {
        _buffer.resize(static_cast<std::size_t>(
            std::min(writeBufferSize, std::max(_buffered + max, 2 * held))));
    }
    return {_buffer.data() + _buffered, static_cast<std::size_t>(std::min(
                                            max, static_cast<qint64>(_buffer.size()) - _buffered))};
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
    if (!_part.flush()) {
        fail();
    }
    if (syncFile(_part.handle()) != 0) {
        // QFile knows nothing of the failed sync: the system's reason is in errno.
        throw TransferError(errnoText(errno));
    }
    const QDir dir(_directory);
    const QByteArray from = QFile::encodeName(_part.fileName());
    // Open until renamed, so that a failure can still tell the file as ours and remove it.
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
    _committed = true;
    _identity = FileIdentity::ofDescriptor(_part.handle()).value_or(FileIdentity{});
    _part.close();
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
