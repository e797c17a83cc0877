#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// What the command line asked for. Parsing is pure; see parseArguments().
struct CliOptions {
    enum class Command { receive, send, discover };

    Command command = Command::receive;
    QString language{};     // --lang, anywhere; empty: the stored choice
    bool json = false;      // --json
    QString directory{};    // receive --dir
    bool acceptAll = false; // receive --yes
    QStringList targets{};  // send --to, in order
    QStringList files{};    // send FILE...
    double seconds = 5.0;   // discover --seconds

    bool operator==(const CliOptions &) const = default;
};

struct ParsedArguments {
    std::optional<CliOptions> options; // absent on a usage error or a help request
    QString error;                     // the usage error, empty for a help request
};

// args without the program name.
ParsedArguments parseArguments(const QStringList &args);

QString usageText();
