#pragma once

#include <QFile>
#include <QString>

#if defined(Q_OS_LINUX)
#include <sched.h>
#include <sys/mount.h>
#endif

// Mounts made from now on are seen by this test process only.
inline bool ownMountNamespace()
{
#if defined(Q_OS_LINUX)
    static const bool own = ::unshare(CLONE_NEWNS) == 0 &&
                            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return own;
#else
    return false;
#endif
}

// An empty read-only file system over a folder, seen by this test process only (a mount
// namespace of its own), for as long as the object lives. Even root cannot create files there.
class ReadOnlyMount {
public:
    explicit ReadOnlyMount(const QString &folder)
        : _folder(QFile::encodeName(folder))
    {
#if defined(Q_OS_LINUX)
        _active = ownMountNamespace() && ::mount("skimlane-test", _folder.constData(), "tmpfs", MS_RDONLY,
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

// The folder itself made read-only for this process (a mount namespace of its own) while the
// object lives: its files stay visible, and even root cannot delete them.
class ReadOnlyBind {
public:
    explicit ReadOnlyBind(const QString &folder)
        : _folder(QFile::encodeName(folder))
    {
#if defined(Q_OS_LINUX)
        _active = ownMountNamespace() &&
                  ::mount(_folder.constData(), _folder.constData(), nullptr, MS_BIND, nullptr) == 0;
        if (_active && ::mount(nullptr, _folder.constData(), nullptr,
                               MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) != 0) {
            ::umount2(_folder.constData(), MNT_DETACH);
            _active = false;
        }
#endif
    }
    ~ReadOnlyBind()
    {
#if defined(Q_OS_LINUX)
        if (_active) {
            ::umount2(_folder.constData(), MNT_DETACH);
        }
#endif
    }
    ReadOnlyBind(const ReadOnlyBind &) = delete;
    ReadOnlyBind &operator=(const ReadOnlyBind &) = delete;

    bool isActive() const { return _active; }

private:
    QByteArray _folder;
    bool _active = false;
};

// A small empty file system of its own over a folder, for this test process only: a volume whose
// free space is known.
class SmallVolume {
public:
    SmallVolume(const QString &folder, qint64 bytes)
        : _folder(QFile::encodeName(folder))
    {
#if defined(Q_OS_LINUX)
        const QByteArray options = "size=" + QByteArray::number(bytes);
        _active = ownMountNamespace() && ::mount("skimlane-test", _folder.constData(), "tmpfs", 0,
                                                 options.constData()) == 0;
#endif
    }
    ~SmallVolume()
    {
#if defined(Q_OS_LINUX)
        if (_active) {
            ::umount2(_folder.constData(), MNT_DETACH);
        }
#endif
    }
    SmallVolume(const SmallVolume &) = delete;
    SmallVolume &operator=(const SmallVolume &) = delete;

    bool isActive() const { return _active; }

private:
    QByteArray _folder;
    bool _active = false;
};
