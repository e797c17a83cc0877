#include "received_folders.h"

#include "transfer_errors.h"
#include "utils/file_names.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Batches whose top folders are remembered; a batch sends one file at a time.
constexpr std::size_t rememberedBatches = 16;

// An open folder, closed when it goes.
class FolderHandle {
public:
    explicit FolderHandle(int fd = -1)
        : _fd(fd)
    {
    }
    FolderHandle(FolderHandle &&other) noexcept
        : _fd(std::exchange(other._fd, -1))
    {
    }
    FolderHandle &operator=(FolderHandle &&other) noexcept
    {
        std::swap(_fd, other._fd);
        return *this;
    }
    FolderHandle(const FolderHandle &) = delete;
    FolderHandle &operator=(const FolderHandle &) = delete;
    ~FolderHandle()
    {
        if (_fd >= 0) {
            ::close(_fd);
        }
    }
    int fd() const { return _fd; }

private:
    int _fd;
};

[[noreturn]] void fail(const QString &what, int error)
{
    throw TransferError(QStringLiteral("FileSystemException: %1 (%2)")
                            .arg(what, QString::fromLocal8Bit(std::strerror(error))));
}

// name inside parent as a folder of ours: never through a link, never someone else's.
std::optional<FolderHandle> openOurs(const FolderHandle &parent, const QByteArray &name)
{
    FolderHandle folder(
        ::openat(parent.fd(), name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat entry {};
    if (folder.fd() < 0 || ::fstat(folder.fd(), &entry) != 0 || entry.st_uid != ::geteuid()) {
        return std::nullopt;
    }
    return folder;
}

struct Entered {
    FolderHandle folder;
    QString name;
};

// The first free form of name inside parent that is (fresh: newly made; otherwise: made, or
// already there as a folder of ours). Anything else of that name (a file, a link, another
// user's folder) is left alone and the next form is tried.
Entered enter(const FolderHandle &parent, const QString &name, bool fresh)
{
    for (int n = 0;; ++n) {
        const QString candidate = FileNames::candidateFolderName(name, n);
        const QByteArray encoded = QFile::encodeName(candidate);
        const bool made = ::mkdirat(parent.fd(), encoded.constData(), 0777) == 0;
        if (!made && errno != EEXIST) {
            fail(QStringLiteral("Cannot create folder %1").arg(candidate), errno);
        }
        if (!made && fresh) {
            continue;
        }
        if (std::optional<FolderHandle> folder = openOurs(parent, encoded)) {
            return {std::move(*folder), candidate};
        }
    }
}

// The folders kept of a received path: at most maxDepth, and no more than maxPathBytes.
QStringList keptFolders(const QStringList &folders)
{
    QStringList kept;
    qsizetype bytes = 0;
    for (const QString &folder : folders) {
        bytes += folder.toUtf8().size() + 1;
        if (kept.size() == ReceivedFolders::maxDepth || bytes > ReceivedFolders::maxPathBytes) {
            break;
        }
        kept.append(folder);
    }
    return kept;
}

} // namespace

QString ReceivedFolders::place(const QString &root, const QStringList &folders,
                               const QString &batchKey)
{
    const QStringList kept = keptFolders(folders);
    if (kept.isEmpty()) {
        return {};
    }
    FolderHandle current(
        ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (current.fd() < 0) {
        fail(QStringLiteral("Cannot open folder %1").arg(root), errno);
    }
    // A batch's later files go where its first one went, while that is still a folder of ours.
    std::map<QString, QString> *chosen = nullptr;
    if (!batchKey.isEmpty()) {
        if (!_topFolders.contains(batchKey)) {
            _recentBatches.push_back(batchKey);
            if (_recentBatches.size() > rememberedBatches) {
                _topFolders.erase(_recentBatches.front());
                _recentBatches.pop_front();
            }
        }
        chosen = &_topFolders[batchKey];
    }
    QStringList used;
    std::optional<FolderHandle> top;
    if (chosen && chosen->contains(kept.first())) {
        const QString known = chosen->at(kept.first());
        top = openOurs(current, QFile::encodeName(known));
        if (top) {
            used.append(known);
        }
    }
    if (!top) {
        Entered entered = enter(current, kept.first(), true);
        top = std::move(entered.folder);
        used.append(entered.name);
        if (chosen) {
            (*chosen)[kept.first()] = entered.name;
        }
    }
    current = std::move(*top);
    for (qsizetype i = 1; i < kept.size(); ++i) {
        Entered entered = enter(current, kept[i], false);
        current = std::move(entered.folder);
        used.append(entered.name);
    }
    return used.join(QLatin1Char('/'));
}
