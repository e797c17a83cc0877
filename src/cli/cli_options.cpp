/*
 * Turns the command line into options for one command, or into a usage error given as a message
 * key with its values. A first pass reads the arguments in order through a cursor, collecting
 * options, the command's name and the remaining words. Then requests for the version or for help
 * are answered, even if an error was noted. Only after that are the command's name and the options
 * and words it takes checked. The chosen language goes back with each outcome, so that an error
 * can be shown in it too.
 */
#include "cli_options.h"

#include "device_name.h"

#include <cmath>

namespace {

// Shared by the main loop and takeValue, so a value taken there is not read again as an argument.
// It refers to the caller's list, which must outlive it.
struct Cursor {
    const QStringList &args;
    qsizetype index = 0;

    bool atEnd() const { return index >= args.size(); }
    // Callers check atEnd() first, as at() requires a valid index.
    QString next() { return args.at(index++); }
};

// "--name value" or "--name=value"; answers nothing and tells fail when the value is missing.
template<typename Fail>
std::optional<QString> takeValue(const QString &argument, const QString &name, Cursor &cursor,
                                 const Fail &fail)
{
    // "--dir=" yields an empty value, which is not the same as a missing one; rejecting it is left
    // to the caller.
    if (argument.startsWith(name + QLatin1Char('='))) {
        return argument.mid(name.size() + 1);
    }
    if (cursor.atEnd()) {
        fail({QStringLiteral("cli_error_needs_value"), {{QStringLiteral("option"), name}}});
        return std::nullopt;
    }
    // The next argument is taken whatever it looks like: "--limit -1" gives "-1", and "--dir
    // --json" names a directory "--json".
    return cursor.next();
}

// The equals sign is part of the test, so "--names" does not pass for "--name".
bool matches(const QString &argument, const QString &name)
{
    return argument == name || argument.startsWith(name + QLatin1Char('='));
}

} // namespace

// The comparison is exact and case-sensitive. Used both for the command itself and for the topic
// after "help".
std::optional<CliOptions::Command> commandNamed(const QString &name)
{
    using Command = CliOptions::Command;
    static const QList<std::pair<QString, Command>> commands{
        {QStringLiteral("receive"), Command::receive},
        {QStringLiteral("send"), Command::send},
        {QStringLiteral("discover"), Command::discover},
        {QStringLiteral("history"), Command::history},
        {QStringLiteral("help"), Command::help},
        {QStringLiteral("version"), Command::version}};
    for (const auto &[commandName, command] : commands) {
        if (name == commandName) {
            return command;
        }
    }
    return std::nullopt;
}

ParsedArguments parseArguments(const QStringList &args)
{
    using Command = CliOptions::Command;
    CliOptions options;
    std::optional<QString> commandName;
    bool optionsEnded = false;
    bool helpAsked = false;
    bool versionAsked = false;
    QStringList positional;
    std::optional<UsageError> error;
    // Keeps the first problem but reads on: a later --help, --version or --lang still counts.
    const auto fail = [&error](const UsageError &problem) {
        // The first problem in reading order is the one reported, as later ones often follow from
        // it.
        if (!error) {
            error = problem;
        }
    };
    Cursor cursor{args};

    while (!cursor.atEnd()) {
        const QString argument = cursor.next();
        // A lone "-" counts as a word, not an option. After "--" everything does, so "send --to
        // host -- -x" sends a file named "-x".
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
            // The first such word is the command wherever it stands, so options may come before
            // it.
            if (!commandName) {
                commandName = argument;
            } else {
                positional << argument;
            }
            continue;
        }
        if (argument == QLatin1String("--")) {
            optionsEnded = true;
        } else if (argument == QLatin1String("-h") || argument == QLatin1String("--help")) {
            helpAsked = true;
        } else if (argument == QLatin1String("--version")) {
            versionAsked = true;
        } else if (argument == QLatin1String("--verbose")) {
            options.verbose = true;
        } else if (matches(argument, QStringLiteral("--lang"))) {
            if (auto value = takeValue(argument, QStringLiteral("--lang"), cursor, fail)) {
                options.language = *value;
            }
        } else if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument == QLatin1String("--yes")) {
            options.acceptAll = true;
        } else if (matches(argument, QStringLiteral("--dir"))) {
            if (auto value = takeValue(argument, QStringLiteral("--dir"), cursor, fail)) {
                options.directory = *value;
                // An empty directory stands for "not given" in the checks below, so an explicitly
                // empty one has to be refused here.
                if (options.directory.isEmpty()) {
                    fail({QStringLiteral("cli_error_dir_empty")});
                }
            }
        } else if (matches(argument, QStringLiteral("--to"))) {
            if (auto value = takeValue(argument, QStringLiteral("--to"), cursor, fail)) {
                if (value->trimmed().isEmpty()) {
                    fail({QStringLiteral("cli_error_to_empty")});
                } else {
                    // Appended, so --to may be repeated to name several targets.
                    options.targets << value->trimmed();
                }
            }
        } else if (matches(argument, QStringLiteral("--name"))) {
            if (auto value = takeValue(argument, QStringLiteral("--name"), cursor, fail)) {
                // The name is stored in its cleaned form, and only if DeviceName finds no problem
                // with it; otherwise the problem's key becomes the error.
                if (const QString problem = DeviceName::problemOf(*value); !problem.isEmpty()) {
                    fail({problem});
                } else {
                    options.deviceName = DeviceName::cleaned(*value);
                }
            }
        } else if (matches(argument, QStringLiteral("--limit"))) {
            if (auto value = takeValue(argument, QStringLiteral("--limit"), cursor, fail)) {
                bool ok = false;
                options.limit = value->toInt(&ok);
                // A limit of 0 is refused, while --seconds accepts 0.
                if (!ok || options.limit < 1) {
                    fail({QStringLiteral("cli_error_limit"), {{QStringLiteral("value"), *value}}});
                }
            }
        } else if (matches(argument, QStringLiteral("--seconds"))) {
            if (auto value = takeValue(argument, QStringLiteral("--seconds"), cursor, fail)) {
                bool ok = false;
                options.seconds = value->toDouble(&ok);
                if (!ok || !std::isfinite(options.seconds) || options.seconds < 0) {
                    fail(
                        {QStringLiteral("cli_error_seconds"), {{QStringLiteral("value"), *value}}});
                }
            }
        } else {
            fail({QStringLiteral("cli_error_unknown_option"),
                  {{QStringLiteral("option"), argument}}});
        }
    }
    // Holds the options by reference, so it returns the language as it stands when called, after
    // the whole command line has been read.
    const auto refused = [&options](const UsageError &problem) {
        return ParsedArguments{std::nullopt, problem, options.language};
    };
    const std::optional<Command> named = commandName ? commandNamed(*commandName) : std::nullopt;
    // Comes before help and before the noted error: "--bogus --help --version" still answers with
    // the version.
    if (versionAsked) {
        options.command = Command::version;
        return {options, std::nullopt, options.language};
    }
    if (helpAsked) {
        // "send --help" is the help of send; with no known command, the whole help.
        options.command = Command::help;
        // "help --help" has no topic of its own and gives the whole help.
        options.helpTopic = named == Command::help ? std::nullopt : named;
        return {options, std::nullopt, options.language};
    }
    // Past this point error is empty, so the checks below can use fail again and once more keep
    // the first problem.
    if (error) {
        return refused(*error);
    }
    if (!commandName) {
        return refused({QStringLiteral("cli_error_no_command")});
    }
    if (!named) {
        return refused({QStringLiteral("cli_error_unknown_command"),
                        {{QStringLiteral("command"), *commandName}}});
    }
    options.command = *named;

    // Tells of an option that was read correctly but has no meaning for this command. The order of
    // the calls decides which is named: "receive --to x --limit 3" reports --to.
    const auto refuse = [&](bool used, const char *option) {
        if (used) {
            fail({QStringLiteral("cli_error_option_not_taken"),
                  {{QStringLiteral("command"), *commandName},
                   {QStringLiteral("option"), QLatin1String(option)}}});
        }
    };
    const auto refuseArguments = [&](const char *key) {
        if (!positional.isEmpty()) {
            fail({QLatin1String(key), {{QStringLiteral("command"), *commandName}}});
        }
    };
    const bool secondsGiven = options.seconds != CliOptions().seconds;
    const bool limitGiven = options.limit != CliOptions().limit;
    switch (options.command) {
    case Command::receive:
        refuse(!options.targets.isEmpty(), "--to");
        refuse(secondsGiven, "--seconds");
        refuse(limitGiven, "--limit");
        refuseArguments("cli_error_no_files");
        break;
    case Command::send:
        options.files = positional;
        refuse(!options.directory.isEmpty(), "--dir");
        refuse(options.acceptAll, "--yes");
        refuse(secondsGiven, "--seconds");
        refuse(limitGiven, "--limit");
        // A missing target is reported ahead of a missing file, and both give way to an option
        // that send does not take.
        if (options.targets.isEmpty()) {
            fail({QStringLiteral("cli_error_send_needs_to")});
        } else if (options.files.isEmpty()) {
            fail({QStringLiteral("cli_error_send_needs_file")});
        }
        break;
    case Command::discover:
        refuse(!options.directory.isEmpty(), "--dir");
        refuse(options.acceptAll, "--yes");
        refuse(!options.targets.isEmpty(), "--to");
        refuse(limitGiven, "--limit");
        refuseArguments("cli_error_no_files");
        break;
    case Command::history:
        refuse(!options.directory.isEmpty(), "--dir");
        refuse(options.acceptAll, "--yes");
        refuse(!options.targets.isEmpty(), "--to");
        refuse(secondsGiven, "--seconds");
        refuse(!options.deviceName.isEmpty(), "--name");
        refuseArguments("cli_error_no_arguments");
        break;
    case Command::help:
        if (positional.size() > 1) {
            fail({QStringLiteral("cli_error_help_topics")});
        } else if (!positional.isEmpty()) {
            // An unknown topic leaves helpTopic empty, which alone would mean the whole help, so
            // the error has to be set as well.
            options.helpTopic = commandNamed(positional.first());
            if (!options.helpTopic) {
                fail({QStringLiteral("cli_error_unknown_command"),
                      {{QStringLiteral("command"), positional.first()}}});
            } else if (options.helpTopic == Command::help) {
                // "help help" is treated as plain "help", in line with "help --help" above.
                options.helpTopic.reset();
            }
        }
        break;
    case Command::version:
        refuseArguments("cli_error_no_arguments");
        break;
    }
    if (error) {
        return refused(*error);
    }
    return {options, std::nullopt, options.language};
}
