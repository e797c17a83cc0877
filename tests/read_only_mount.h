#pragma once

#include <QFile>
#include <QString>

#if defined(Q_OS_LINUX)
#include <sched.h>
#include <sys/mount.h>
#endif

// An empty read-only file system over a folder, seen by this test process only (a mount
// namespace of its own), for as long as the object lives. Even root cannot create files there.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const QString &folder)
        : _folder(QFile::encodeName(folder))
    {
#if defined(Q_OS_LINUX)
        static const bool ownNamespace =
            ::unshare(CLONE_NEWNS) == 0 &&
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        _active = ownNamespace && ::mount("skimlane-test", _folder.constData(), "tmpfs", MS_RDONLY,
                                          "size=64k") == 0;
#endif
    }
    ~ReadOnlyMount()
    {
#if defined(Q_OS_LINUX)
        if (_active) {
            ::umount2(_folder.constData(), MNT_DETACH);
        }
#endif
    }
    ReadOnlyMount(const ReadOnlyMount &) = delete;
    ReadOnlyMount &operator=(const ReadOnlyMount &) = delete;

    bool isActive() const
    {
        return _active;
    }

private:
    QByteArray _folder;
    bool _active = false;
};
