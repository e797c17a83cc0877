#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#if defined(Q_OS_LINUX)
#include <sched.h>
#include <sys/mount.h>
#endif

// A mount over a folder, seen by this test process only (a mount namespace of its own), for as
// long as the object lives. isActive() is false where the system allows none.
class TestMount {
public:
    TestMount(const TestMount &) = delete;
    TestMount &operator=(const TestMount &) = delete;
    ~TestMount()
    {
#if defined(Q_OS_LINUX)
        if (_active) {
            ::umount2(_folder.constData(), MNT_DETACH);
        }
#endif
    }

    bool isActive() const { return _active; }

protected:
    explicit TestMount(const QString &folder)
        : _folder(QFile::encodeName(folder))
    {
    }
    // Mounts made from now on are seen by this test process only.
    static bool ownMountNamespace()
    {
#if defined(Q_OS_LINUX)
        static const bool own = ::unshare(CLONE_NEWNS) == 0 &&
                                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
        return own;
#else
        return false;
#endif
    }
#if defined(Q_OS_LINUX)
    void mountTmpfs(unsigned long flags, const QByteArray &options)
    {
        _active = ownMountNamespace() && ::mount("skimlane-test", _folder.constData(), "tmpfs",
                                                 flags, options.constData()) == 0;
    }
#endif

    QByteArray _folder;
    bool _active = false;
};

// An empty read-only file system over a folder. Even root cannot create files there.
class ReadOnlyMount : public TestMount {
public:
    explicit ReadOnlyMount(const QString &folder)
        : TestMount(folder)
    {
#if defined(Q_OS_LINUX)
        mountTmpfs(MS_RDONLY, "size=64k");
#endif
    }
};

// The folder itself made read-only: its files stay visible, and even root cannot delete them.
class ReadOnlyBind : public TestMount {
public:
    explicit ReadOnlyBind(const QString &folder)
        : TestMount(folder)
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
};

// A small empty file system of its own over a folder: a volume whose free space is known.
class SmallVolume : public TestMount {
public:
    SmallVolume(const QString &folder, qint64 bytes)
        : TestMount(folder)
    {
#if defined(Q_OS_LINUX)
        mountTmpfs(0, "size=" + QByteArray::number(bytes));
#endif
    }
};
