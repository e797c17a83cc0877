#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

// What the desktop's opener answered for one path.
struct OpenResult {
    bool success = false;
    QString message;

    bool operator==(const OpenResult &) const = default;
};

// The answer for an opener that exited with exitCode: 0 is success ("done"), -2 means the
// platform has no opener, anything else is a failure naming the path.
OpenResult openResultFor(int exitCode, const QString &path);

// Opens files and folders with the desktop's default application: xdg-open on Linux, open on
// macOS, started directly (never through a shell) with the path as its only argument. It runs
// beside the event loop; the answer comes when the opener exits.
class FileOpener : public QObject {
    Q_OBJECT

public:
    // program: the opener to start; empty means the platform's own (SKIMLANE_OPEN_COMMAND
    // replaces it, so that tests never start a real desktop application).
    explicit FileOpener(QString program = {}, QObject *parent = nullptr);

    // done runs once with the answer, unless context is gone by then.
    void open(const QString &path, QObject *context, std::function<void(OpenResult)> done);
    // For callers that do not look at the answer.
    void open(const QString &path);

    static QString platformProgram();

private:
    const QString _program;
};
