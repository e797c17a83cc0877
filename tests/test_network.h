#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// One adapter of a test host: its name inside the host and its addresses ("10.213.7.1/24").
struct TestInterface {
    QString name;
    QStringList addresses;
};

// A small private LAN of test hosts. Each host is a network namespace whose adapters hang on
// one bridge that lives in a namespace of its own; broadcasts reach every test host and
// nothing else. Needs root. Everything is removed again when the object goes, and networks
// left behind by a test run that was killed are removed by the next one.
class TestNetwork {
public:
    // Why such networks cannot be built here; empty when they can.
    static QString unavailableReason();

    // Hosts 1..count, each with eth0 at 10.213.7.<n>/24.
    explicit TestNetwork(int count);
    // Hosts adapter by adapter; the first adapter of each host carries its default route, so
    // that 255.255.255.255 goes out there.
    explicit TestNetwork(const QList<QList<TestInterface>> &hosts);
    ~TestNetwork();
    TestNetwork(const TestNetwork &) = delete;
    TestNetwork &operator=(const TestNetwork &) = delete;

    bool isUp() const { return _error.isEmpty(); }
    QString error() const { return _error; }

    // Hosts count from 1.
    QString namespaceOf(int host) const;
    // The first address of the host's first adapter, without its prefix length.
    QString address(int host) const;
    // Program and arguments running command on the host, under its own host name.
    QStringList commandOn(int host, const QString &hostName, const QStringList &command) const;

private:
    void build();
    bool ip(const QStringList &arguments);

    QString _prefix;
    QList<QList<TestInterface>> _hosts;
    QStringList _namespaces;
    QString _error;
};

// While it lives, sockets this thread creates belong to the given host, as if opened there.
class InNamespace {
public:
    explicit InNamespace(const QString &name);
    ~InNamespace();
    InNamespace(const InNamespace &) = delete;
    InNamespace &operator=(const InNamespace &) = delete;

    bool entered() const { return _entered; }

private:
    int _home = -1;
    bool _entered = false;
};

// A program running on a test host with its own home folder; its output lines are kept with
// the time each arrived.
class HostProcess {
public:
    struct Line {
        QByteArray text;
        qint64 atMs; // since the test's clock started
    };

    HostProcess(const TestNetwork &network, int host, const QString &hostName,
                const QStringList &command, const QElapsedTimer &clock);
    ~HostProcess();
    HostProcess(const HostProcess &) = delete;
    HostProcess &operator=(const HostProcess &) = delete;

    bool waitForError(const QByteArray &text, int timeoutMs = 10000);
    // Exit code once ended by itself, or -1.
    int waitForExit(int timeoutMs = 10000);
    void terminate();

    const QList<Line> &lines()
    {
        collect();
        return _lines;
    }
    const QByteArray &errors()
    {
        collect();
        return _errors;
    }
    QString home() const { return _home.path(); }

private:
    void collect();

    const QElapsedTimer &_clock;
    QTemporaryDir _home;
    QProcess _process;
    QByteArray _partial;
    QList<Line> _lines;
    QByteArray _errors;
};
