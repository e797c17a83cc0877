#include "cli_options.h"

#include <cmath>

namespace {

struct Cursor {
    const QStringList &args;
    qsizetype index = 0;

    bool atEnd() const { return index >= args.size(); }
    QString next() { return args.at(index++); }
};

// "--name value" or "--name=value"; answers nothing and sets error when the value is missing.
std::optional<QString> takeValue(const QString &argument, const QString &name, Cursor &cursor,
                                 QString &error)
{
    if (argument.startsWith(name + QLatin1Char('='))) {
        return argument.mid(name.size() + 1);
    }
    if (cursor.atEnd()) {
        error = QStringLiteral("%1 needs a value").arg(name);
        return std::nullopt;
    }
    return cursor.next();
}

bool matches(const QString &argument, const QString &name)
{
    return argument == name || argument.startsWith(name + QLatin1Char('='));
}

} // namespace

QString usageText()
{
    return QStringLiteral(
        "Usage:\n"
        "  skimlane-cli receive [--dir DIR] [--yes] [--json]\n"
        "  skimlane-cli send --to ADDRESS|NAME [--to ...] [--json] FILE...\n"
        "  skimlane-cli discover [--seconds N] [--json]\n"
        "Every command also takes --lang CODE (en_us, id, de, fr, pt, ar, hi, ru, es).\n");
}

ParsedArguments parseArguments(const QStringList &args)
{
    CliOptions options;
    std::optional<QString> commandName;
    bool optionsEnded = false;
    QStringList positional;
    QString error;
    Cursor cursor{args};

    while (!cursor.atEnd() && error.isEmpty()) {
        const QString argument = cursor.next();
        if (optionsEnded || !argument.startsWith(QLatin1Char('-')) ||
            argument == QLatin1String("-")) {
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
            return {};
        } else if (matches(argument, QStringLiteral("--lang"))) {
            if (auto value = takeValue(argument, QStringLiteral("--lang"), cursor, error)) {
                options.language = *value;
            }
        } else if (argument == QLatin1String("--json")) {
            options.json = true;
        } else if (argument == QLatin1String("--yes")) {
            options.acceptAll = true;
        } else if (matches(argument, QStringLiteral("--dir"))) {
            if (auto value = takeValue(argument, QStringLiteral("--dir"), cursor, error)) {
                options.directory = *value;
                if (options.directory.isEmpty()) {
                    error = QStringLiteral("--dir needs a folder");
                }
            }
        } else if (matches(argument, QStringLiteral("--to"))) {
            if (auto value = takeValue(argument, QStringLiteral("--to"), cursor, error)) {
                if (value->trimmed().isEmpty()) {
                    error = QStringLiteral("--to needs an address or a device name");
                } else {
                    options.targets << value->trimmed();
                }
            }
        } else if (matches(argument, QStringLiteral("--seconds"))) {
            if (auto value = takeValue(argument, QStringLiteral("--seconds"), cursor, error)) {
                bool ok = false;
                options.seconds = value->toDouble(&ok);
                if (!ok || !std::isfinite(options.seconds) || options.seconds < 0) {
                    error =
                        QStringLiteral("--seconds needs a number of seconds, got '%1'").arg(*value);
                }
            }
        } else {
            error = QStringLiteral("unknown option %1").arg(argument);
        }
    }
    if (!error.isEmpty()) {
        return {std::nullopt, error};
    }
    if (!commandName) {
        return {std::nullopt, QStringLiteral("no command given")};
    }

    const auto refuse = [&](bool used, const char *option) {
        if (used && error.isEmpty()) {
            error = QStringLiteral("%1 does not take %2").arg(*commandName, QLatin1String(option));
        }
    };
    if (*commandName == QLatin1String("receive")) {
        options.command = CliOptions::Command::receive;
        refuse(!options.targets.isEmpty(), "--to");
        refuse(options.seconds != CliOptions().seconds, "--seconds");
        refuse(!positional.isEmpty(), "file arguments");
    } else if (*commandName == QLatin1String("send")) {
        options.command = CliOptions::Command::send;
        options.files = positional;
        refuse(!options.directory.isEmpty(), "--dir");
        refuse(options.acceptAll, "--yes");
        refuse(options.seconds != CliOptions().seconds, "--seconds");
        if (error.isEmpty() && options.targets.isEmpty()) {
            error = QStringLiteral("send needs at least one --to");
        } else if (error.isEmpty() && options.files.isEmpty()) {
            error = QStringLiteral("send needs at least one file");
        }
    } else if (*commandName == QLatin1String("discover")) {
        options.command = CliOptions::Command::discover;
        refuse(!options.directory.isEmpty(), "--dir");
        refuse(options.acceptAll, "--yes");
        refuse(!options.targets.isEmpty(), "--to");
        refuse(!positional.isEmpty(), "file arguments");
    } else {
        error = QStringLiteral("unknown command %1").arg(*commandName);
    }
    if (!error.isEmpty()) {
        return {std::nullopt, error};
    }
    return {options, QString()};
}
