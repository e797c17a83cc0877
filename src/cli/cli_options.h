#pragma once

#include "localization.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asked for. Parsing is pure; see parseArguments().
struct CliOptions {
    enum class Command { receive, send, discover, history, help, version };

    Command command = Command::receive;
    std::optional<Command> helpTopic{}; // help COMMAND, COMMAND --help; absent: every command
    QString language{};                 // --lang, anywhere; empty: the stored choice
    bool json = false;                  // --json
    bool verbose = false;               // --verbose: the engine's console lines too
    QString directory{};                // receive --dir
    bool acceptAll = false;             // receive --yes
    QStringList targets{};              // send --to, in order
    QStringList files{};                // send FILE...
    double seconds = 5.0;               // discover --seconds
    QString deviceName{};               // --name for this run; empty: the stored name
    int limit = 50;                     // history --limit

    bool operator==(const CliOptions &) const = default;
};

// A usage error as the key of its text and the text's values, to be told in the run's language.
struct UsageError {
    QString key;
    TranslationParams params{};

    bool operator==(const UsageError &) const = default;
};

struct ParsedArguments {
    std::optional<CliOptions> options; // absent on a usage error
    std::optional<UsageError> error;
    QString language; // --lang as given, so that even the error is in it
};

// args without the program name. --help and --version win over anything else on the line.
ParsedArguments parseArguments(const QStringList &args);

// The command of that name, if there is one.
std::optional<CliOptions::Command> commandNamed(const QString &name);
