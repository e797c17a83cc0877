/*
 * Turns a language code into an AppLanguage, opening the preferences only when the options carry
 * no code of their own.
 */
#include "cli_language.h"

#include "preferences.h"

AppLanguage cliLanguage(const CliOptions &options, const QString &preferencesFile)
{
    if (!options.language.isEmpty()) {
        return AppLanguages::fromCode(options.language);
    }
    const auto store = Preferences::open(preferencesFile);
    return AppLanguages::fromCode(store->value(Preferences::selectedLanguage).toString());
}
