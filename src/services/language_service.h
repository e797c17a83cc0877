#pragma once

#include <QList>
#include <QObject>
#include <QString>

namespace AppLanguages {
Q_NAMESPACE

// Declared order is the order of the language sheet and of the search in fromCode().
enum class AppLanguage { enUS, id, de, fr, pt, ar, hi, ru, es };
Q_ENUM_NS(AppLanguage)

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
