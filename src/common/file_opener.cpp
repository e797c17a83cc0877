/*
 * Opens a path by starting an external program with it as the sole argument, and reports the
 * outcome through a callback without waiting for the program to exit. Exit codes, crashes, failed
 * starts and the lack of a program all pass through openResultFor.
 */
#include "file_opener.h"

#include <QProcess>

#include <memory>

namespace {
// The exit code that stands for "no opener on this platform".
constexpr int unsupportedPlatform = -2;
} // namespace

OpenResult openResultFor(int exitCode, const QString &path)
{
    if (exitCode == 0) {
        return {true, QStringLiteral("done")};
    }
    if (exitCode == unsupportedPlatform) {
        return {false, QStringLiteral("This operating system is not currently supported")};
    }
    return {false, QStringLiteral("there are some errors when open ") + path};
}

QString FileOpener::platformProgram()
{
    // A non-empty variable wins on every platform; an empty one counts as unset.
    if (const QString replaced = qEnvironmentVariable("SKIMLANE_OPEN_COMMAND");
        !replaced.isEmpty()) {
        return replaced;
    }
#if defined(Q_OS_MACOS)
    return QStringLiteral("open");
#elif defined(Q_OS_UNIX)
    return QStringLiteral("xdg-open");
#else
    return {};
#endif
}

FileOpener::FileOpener(QString program, QObject *parent)
    : QObject(parent)
    , _program(program.isEmpty() ? platformProgram() : std::move(program))
{
}

void FileOpener::open(const QString &path)
{
    open(path, this, [](const OpenResult &) {});
}

void FileOpener::open(const QString &path, QObject *context, std::function<void(OpenResult)> done)
{
    const QPointer<QObject> guard(context);
    // The guard is tested when the answer is due: a context destroyed meanwhile silences the
    // callback, while the process runs on.
    auto answer = [guard, done = std::move(done)](const OpenResult &result) {
        if (guard) {
            done(result);
        }
    };
    if (_program.isEmpty()) {
        answer(openResultFor(unsupportedPlatform, path));
        return;
    }
    // Owned by this opener until it exits; an opener still running when the application
    // quits goes with it.
    auto *const process = new QProcess(this);
    process->setProgram(_program);
    // Passed as one argument with no shell in between, so spaces in the path need no quoting.
    process->setArguments({path});
    process->setStandardInputFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this,
            [process, path, answer](int exitCode, QProcess::ExitStatus status) {
                // After a crash the exit code is not meaningful, so 1 is used to give the general
                // error.
                answer(openResultFor(status == QProcess::NormalExit ? exitCode : 1, path));
                process->deleteLater();
            });
    connect(process, &QProcess::errorOccurred, this,
            [process, path, answer](QProcess::ProcessError error) {
                // A failed start has no finished() after it, so it is answered here; answering
                // other errors too would call back twice.
                if (error != QProcess::FailedToStart) {
                    return; // finished() follows
                }
                answer(openResultFor(1, path));
                process->deleteLater();
            });
    process->start();
}
