/*
 * Lets a test drive the command-line program as a separate process and examine what it prints. The
 * constructor prepares the environment, start launches the program, and the wait functions run the
 * event loop while moving new data into output and errors. Both buffers keep what came earlier, so
 * text already received satisfies a wait at once.
 */
#pragma once

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

// One JSON object per line of a --json run's standard output.
inline QList<QJsonObject> jsonLines(const QByteArray &output)
{
    QList<QJsonObject> objects;
    for (const QByteArray &line : output.split('\n')) {
        if (!line.isEmpty()) {
            // A line that does not parse as an object gives an empty one, so the count still
            // equals the number of non-empty lines.
            objects.append(QJsonDocument::fromJson(line).object());
        }
    }
    return objects;
}

// Runs skimlane-cli with its own home, preferences and ports, as a user would from a shell.
class CliProcess {
public:
    // home must outlive the run: only its path is kept here, and QTemporaryDir by default removes
    // the folder when destroyed.
    CliProcess(const QTemporaryDir &home, quint16 transferPort, quint16 discoveryPort)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           home.filePath(QStringLiteral("config")));
        environment.insert(QStringLiteral("SKIMLANE_TRANSFER_PORT"), QString::number(transferPort));
        environment.insert(QStringLiteral("SKIMLANE_DISCOVERY_PORT"),
                           QString::number(discoveryPort));
        process.setProcessEnvironment(environment);
    }
    ~CliProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    void start(const QStringList &arguments)
    {
        process.start(QStringLiteral(SKIMLANE_CLI), arguments);
    }

    // Waits (spinning the event loop) until standard output holds a line containing text.
    bool waitForOutput(const QByteArray &text, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                // Both streams are read whichever one is awaited, so errors is current too when
                // output matches.
                output += process.readAllStandardOutput();
                errors += process.readAllStandardError();
                return output.contains(text);
            },
            timeoutMs);
    }
    bool waitForError(const QByteArray &text, int timeoutMs = 10000)
    {
        return QTest::qWaitFor(
            [&] {
                output += process.readAllStandardOutput();
                errors += process.readAllStandardError();
                return errors.contains(text);
            },
            timeoutMs);
    }
    // Exit code after the process ended by itself, or -1.
    int waitForExit(int timeoutMs = 10000)
    {
        const bool ended =
            QTest::qWaitFor([&] { return process.state() == QProcess::NotRunning; }, timeoutMs);
        // Picks up what the program wrote just before it ended.
        output += process.readAllStandardOutput();
        errors += process.readAllStandardError();
        // A crash or a time-out gives -1; a program that catches a signal and exits normally gives
        // its own code.
        return ended && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    // Call only while the process runs: processId() is 0 otherwise, and kill with 0 signals the
    // caller's whole process group.
    void signal(int number) { ::kill(static_cast<pid_t>(process.processId()), number); }

    QProcess process;
    QByteArray output;
    QByteArray errors;
};
