#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <cstddef>

namespace AppLanguages {
Q_NAMESPACE

// Declared order is the order of the language sheet and of the search in fromCode().
enum class AppLanguage { enUS, id, de, fr, pt, ar, hi, ru, es };
Q_ENUM_NS(AppLanguage)
inline constexpr std::size_t languageCount = 9;

// The value kept under "selected_language" ("en_us", "de", ...).
QString code(AppLanguage language);
// The language's own name for itself, as the language sheet lists it.
QString displayName(AppLanguage language);
bool isRightToLeft(AppLanguage language);
// Exact, case-sensitive match on code(); an unknown or absent code gives enUS.
AppLanguage fromCode(const QString &code);
// Every member, in declared order.
QList<AppLanguage> all();

} // namespace AppLanguages

using AppLanguages::AppLanguage;

// The language the whole interface speaks. Created once at start-up; lives for the whole run.
class LanguageController : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppLanguages::AppLanguage currentLanguage READ currentLanguage NOTIFY
                   currentLanguageChanged)
    // This controller itself, announced again on every language change. QML bindings call tr()
    // through it: `text: Lang.translator.tr("send_files")`. Reading the property is what makes
    // the binding follow the language (what an invokable reads is invisible to QML); a direct
    // `Lang.tr(...)` shows the text of the moment and does not follow later changes.
    Q_PROPERTY(LanguageController *translator READ translator NOTIFY currentLanguageChanged)

public:
    // preferencesFile: the store to read and write; empty means the application's own.
    explicit LanguageController(QString preferencesFile = {}, QObject *parent = nullptr);

    AppLanguage currentLanguage() const { return _currentLanguage; }
    LanguageController *translator() { return this; }

    // Takes the stored choice, without notifying: it runs before anything is shown.
    void load();
    // Switches and notifies before it returns, then stores the choice; nothing when unchanged.
    // A failed write leaves the new language in effect for this run only.
    Q_INVOKABLE void setLanguage(AppLanguages::AppLanguage language);

    // params: a list of [name, value] pairs, applied in list order (a JS object would not keep
    // its order across the boundary); values are shown as their text form, with control, bidi
    // and separator characters escaped. Entries that are not pairs are ignored.
    Q_INVOKABLE QString tr(const QString &key, const QVariantList &params = {}) const;

Q_SIGNALS:
    void currentLanguageChanged();

private:
    const QString _preferencesFile;
    AppLanguage _currentLanguage = AppLanguage::enUS;
};
