/*
 * Answers what the program knows of its languages from one constant table. Going from a language
 * to its code or name is an index into the table by enumeration value; going back from a code is a
 * search through the rows.
 */
#include "language_service.h"

#include <array>

namespace AppLanguages {

namespace {

struct LanguageInfo {
    AppLanguage language;
    const char16_t *code;
    const char16_t *displayName;
};

// A row's position is its enumeration value: AppLanguage::de is 2, so its row is the third.
constexpr std::array<LanguageInfo, 9> languages{{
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

// Fails the build when a row is out of place, since infoOf() would then answer for another
// language. A row left out at the end is zero-filled, reads as enUS and fails here too.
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
    // at() throws std::out_of_range for a value beyond the table instead of reading past it.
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
