/*
 * Holds the table of interface languages and the controller that remembers which one is in use.
 * Codes and display names are looked up by the enumeration's value, while a stored code is found
 * by searching the table. The controller reads the choice from the preferences in load(), and
 * setLanguage() changes it, notifies and writes it back. Its tr() combines the current language
 * with the parameters handed over from QML.
 */
#include "language_service.h"

#include "control_characters.h"
#include "localization.h"
#include "preferences.h"

#include <array>
#include <utility>

namespace AppLanguages {

namespace {

struct LanguageInfo {
    AppLanguage language;
    const char16_t *code;
    const char16_t *displayName;
};

constexpr std::array<LanguageInfo, languageCount> languages{{
    {AppLanguage::enUS, u"en_us", u"English - US"},
    {AppLanguage::id, u"id", u"Bahasa Indonesia"},
    {AppLanguage::de, u"de", u"Deutsch"},
    {AppLanguage::fr, u"fr", u"Francais"},
    {AppLanguage::pt, u"pt", u"Portugues"},
    {AppLanguage::ar, u"ar", u"العربية"},
    {AppLanguage::hi, u"hi", u"हिन्दी"},
    {AppLanguage::ru, u"ru", u"Русский"},
    {AppLanguage::es, u"es", u"Español"},
}};

// infoOf() indexes by enumeration value, so rows out of order would silently give another
// language's code. A missing row is caught too: it is zero-filled, reads as enUS and does not
// match its index.
static_assert(
    [] {
        for (std::size_t i = 0; i < languages.size(); ++i) {
            if (static_cast<std::size_t>(languages[i].language) != i) {
                return false;
            }
        }
        return true;
    }(),
    "the table must follow the enumeration's declared order");

const LanguageInfo &infoOf(AppLanguage language)
{
    return languages.at(static_cast<std::size_t>(language));
}

} // namespace

QString code(AppLanguage language)
{
    return QString::fromUtf16(infoOf(language).code);
}

QString displayName(AppLanguage language)
{
    return QString::fromUtf16(infoOf(language).displayName);
}

bool isRightToLeft(AppLanguage language)
{
    return language == AppLanguage::ar;
}

// An absent setting arrives as an empty text, matches no row and so gives enUS.
AppLanguage fromCode(const QString &code)
{
    for (const LanguageInfo &info : languages) {
        if (code == QStringView(info.code)) {
            return info.language;
        }
    }
    return AppLanguage::enUS;
}

QList<AppLanguage> all()
{
    QList<AppLanguage> result;
    for (const LanguageInfo &info : languages) {
        result.append(info.language);
    }
    return result;
}

} // namespace AppLanguages

namespace {

// Turns QML's nested lists into typed pairs, keeping their order. Only the value is escaped; the
// name is passed on as it is.
TranslationParams paramsFromList(const QVariantList &params)
{
    TranslationParams result;
    for (const QVariant &entry : params) {
        const QVariantList pair = entry.toList();
        // An entry that is not a list converts to an empty one, so it is skipped here as well.
        if (pair.size() == 2) {
            // Values are names and messages from outside: on screen they must not reorder or
            // break the sentence around them.
            result.append(
                {pair.at(0).toString(), ControlCharacters::escaped(pair.at(1).toString())});
        }
    }
    return result;
}

} // namespace

LanguageController::LanguageController(QString preferencesFile, QObject *parent)
    : QObject(parent)
    , _preferencesFile(std::move(preferencesFile))
{
}

// Assigns the field directly, so currentLanguageChanged is not emitted; call it before bindings
// read the language.
void LanguageController::load()
{
    const auto store = Preferences::open(_preferencesFile);
    _currentLanguage =
        AppLanguages::fromCode(store->value(Preferences::selectedLanguage).toString());
}

void LanguageController::setLanguage(AppLanguage language)
{
    if (language == _currentLanguage) {
        return;
    }
    // Set before the signal, because bindings call tr() again while it is being emitted and must
    // already find the new language.
    _currentLanguage = language;
    Q_EMIT currentLanguageChanged();
    const auto store = Preferences::open(_preferencesFile);
    store->setValue(Preferences::selectedLanguage, AppLanguages::code(language));
    // Writes the choice out now instead of leaving it to a later flush.
    store->sync();
}

QString LanguageController::tr(const QString &key, const QVariantList &params) const
{
    return AppTranslations::tr(_currentLanguage, key, paramsFromList(params));
}
