/*
 * Builds the version line, the short usage text and the full help as plain strings. Each text is
 * collected line by line in a HelpWriter, which looks up translations in one language and joins
 * the lines at the end. Command syntax, option names and examples are fixed here, while
 * descriptions come from translation keys. Defaults for seconds and limit are read from a fresh
 * CliOptions, so the help follows that struct.
 */
#include "help_text.h"

#include "localization.h"

#include <QStringList>

namespace {

using Command = CliOptions::Command;

// Both paths are only printed. Nothing here opens them or expands the tilde, so a change of the
// real locations has to be repeated here.
constexpr QStringView settingsFile = u"~/.config/Skimlane/Skimlane.ini";
constexpr QStringView receivedFolder = u"~/Downloads/ShareFiles";

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a command is added.
QString synopsis(Command command)
{
    switch (command) {
    case Command::receive:
        return QStringLiteral("skimlane-cli receive [--dir DIR] [--yes] [--json]");
    case Command::send:
        return QStringLiteral("skimlane-cli send --to ADDRESS|NAME [--to ...] [--json] FILE...");
    case Command::discover:
        return QStringLiteral("skimlane-cli discover [--seconds N] [--json]");
    case Command::history:
        return QStringLiteral("skimlane-cli history [--limit N] [--json]");
    case Command::help:
        return QStringLiteral("skimlane-cli help [COMMAND]");
    case Command::version:
        return QStringLiteral("skimlane-cli --version");
    }
    return {};
}

// This order is the order of the synopses in the usage block. helpText() has its own list for the
// sections, so a new command belongs in both.
const QList<Command> allCommands{Command::receive, Command::send,    Command::discover,
                                 Command::history, Command::help, Command::version};

// Option names stay as typed; what they do is in the reader's language. Each description goes
// on a line of its own, so long translations need no column to fit in.
class HelpWriter {
public:
    explicit HelpWriter(AppLanguage language)
        : _language(language)
    {
    }

    // The key is read as Latin-1, which suits the plain ASCII keys used in this class.
    QString tr(const char *key, const TranslationParams &params = {}) const
    {
        return AppTranslations::tr(_language, QLatin1String(key), params);
    }
    // Called without an argument it adds an empty entry, which becomes a blank line between
    // blocks.
    void line(const QString &text = {}) { _lines.append(text); }
    void option(const QString &names, const QString &description)
    {
        _lines.append(QStringLiteral("  ") + names);
        _lines.append(QStringLiteral("      ") + description);
    }
    void example(const QString &command)
    {
        _lines.append(QStringLiteral("  %1 %2").arg(tr("cli_example"), command));
    }
    // join() puts line breaks only between entries, so the last one is added by hand: entries a
    // and b give "a\nb\n". main() trims the result before printing.
    QString text() const { return _lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

    void usage(const QList<Command> &shown)
    {
        line(tr("cli_usage"));
        for (const Command command : shown) {
            line(QStringLiteral("  ") + synopsis(command));
        }
    }

    void commandSection(Command command)
    {
        // QString::number drops a zero fraction, so the default 5.0 reads "5".
        const QString seconds = QString::number(CliOptions().seconds);
        switch (command) {
        case Command::receive:
            line(QStringLiteral("receive: ") + tr("cli_receive_does"));
            option(QStringLiteral("--dir DIR"),
                   tr("cli_dir_option", {{QStringLiteral("folder"), receivedFolder.toString()}}));
            option(QStringLiteral("--yes"), tr("cli_yes_option"));
            example(QStringLiteral("skimlane-cli receive --dir ~/Inbox --yes"));
            break;
        case Command::send:
            line(QStringLiteral("send: ") + tr("cli_send_does"));
            // The 3 is written out here and not taken from CliOptions, so no change of a default
            // there reaches this text.
            option(QStringLiteral("--to ADDRESS|NAME"),
                   tr("cli_to_option", {{QStringLiteral("seconds"), QStringLiteral("3")}}));
            example(QStringLiteral(
                "skimlane-cli send --to 192.168.1.20 --to \"Ann laptop\" report.pdf photo.jpg"));
            break;
        case Command::discover:
            line(QStringLiteral("discover: ") + tr("cli_discover_does"));
            option(QStringLiteral("--seconds N"),
                   tr("cli_seconds_option", {{QStringLiteral("seconds"), seconds}}));
            example(QStringLiteral("skimlane-cli discover --seconds 10 --json"));
            break;
        case Command::history:
            line(QStringLiteral("history: ") + tr("cli_history_does"));
            option(QStringLiteral("--limit N"),
                   tr("cli_limit_option", {{QStringLiteral("count"),
                                            QString::number(CliOptions().limit)}}));
            example(QStringLiteral("skimlane-cli history --limit 10 --json"));
            break;
        case Command::help:
            line(QStringLiteral("help: ") + tr("cli_help_does"));
            example(QStringLiteral("skimlane-cli help send"));
            break;
        case Command::version:
            // Uses the same key as the --version entry in commonOptions(), so a changed
            // translation shows in both places.
            line(QStringLiteral("--version: ") + tr("cli_version_option"));
            example(QStringLiteral("skimlane-cli --version"));
            break;
        }
    }

    void commonOptions()
    {
        // Taken from the list of languages, so a newly added one appears in the help of --lang
        // without a change here.
        QStringList codes;
        for (const AppLanguage language : AppLanguages::all()) {
            codes.append(AppLanguages::code(language));
        }
        line(tr("cli_common_options"));
        option(QStringLiteral("--json"), tr("cli_json_option"));
        option(QStringLiteral("--name NAME"), tr("cli_name_option"));
        option(
            QStringLiteral("--lang CODE"),
            tr("cli_lang_option", {{QStringLiteral("codes"), codes.join(QStringLiteral(", "))}}));
        option(QStringLiteral("--verbose"), tr("cli_verbose_option"));
        option(QStringLiteral("-h, --help"), tr("cli_help_option"));
        option(QStringLiteral("--version"), tr("cli_version_option"));
    }

    void files()
    {
        line(tr("cli_files"));
        // Two translated texts form a single line, with a space between them. Both take the
        // folder, so each translation can place it where its grammar needs it.
        line(
            QStringLiteral("  ") +
            tr("cli_files_text", {{QStringLiteral("folder"), receivedFolder.toString()},
                                  {QStringLiteral("settings"), settingsFile.toString()}}) +
            QLatin1Char(' ') +
            tr("cli_files_chosen_folder", {{QStringLiteral("folder"), receivedFolder.toString()}}));
    }

    void exitStatus()
    {
        // The numbers are literal text and not read from ExitCode, so both have to change
        // together. The padding makes every prefix seven characters wide, which lines the
        // descriptions up.
        line(tr("cli_exit_status"));
        line(QStringLiteral("  0    ") + tr("cli_exit_success"));
        line(QStringLiteral("  1    ") + tr("cli_exit_failure"));
        line(QStringLiteral("  2    ") + tr("cli_exit_usage"));
        line(QStringLiteral("  130  ") + tr("cli_exit_interrupted"));
    }

private:
    const AppLanguage _language;
    QStringList _lines;
};

} // namespace

QString versionLine()
{
    // Adjacent literals are joined at compile time, so the build has to define SKIMLANE_VERSION as
    // a quoted string.
    return QStringLiteral("skimlane-cli " SKIMLANE_VERSION);
}

QString usageText(AppLanguage language)
{
    HelpWriter writer(language);
    writer.usage(allCommands);
    writer.line(writer.tr("cli_more_help"));
    return writer.text();
}

QString helpText(AppLanguage language, std::optional<CliOptions::Command> topic)
{
    HelpWriter writer(language);
    // A topic narrows the usage block to its own synopsis. With topic send, one synopsis line and
    // one section are printed; without a topic, six synopses and five sections.
    writer.usage(topic ? QList<Command>{*topic} : allCommands);
    writer.line();
    // The general introduction belongs to the full help only.
    if (!topic) {
        writer.line(writer.tr("cli_about"));
        writer.line();
    }
    // --version has its line among the options of every command.
    const QList<Command> sections =
        topic ? QList<Command>{*topic}
              : QList<Command>{Command::receive, Command::send, Command::discover,
                               Command::history, Command::help};
    for (const Command command : sections) {
        writer.commandSection(command);
        writer.line();
    }
    // These three blocks follow even when a single command was asked for, since they hold for the
    // tool as a whole.
    writer.commonOptions();
    writer.line();
    writer.files();
    writer.line();
    writer.exitStatus();
    return writer.text();
}
