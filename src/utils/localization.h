#pragma once

#include "language_service.h"

#include <QHash>
#include <QList>
#include <QString>

#include <utility>

// Placeholder name → value, applied in list order.
using TranslationParams = QList<std::pair<QString, QString>>;

namespace AppTranslations {

// The text for key in language, else in English, else key itself; then every "{name}" of
// params replaced, in params' order, each replacement working on the previous result.
QString tr(AppLanguage language, const QString &key, const TranslationParams &params = {});

// Plain substring replacement of "{name}" by value, with no escaping.
QString fillPlaceholders(QString text, const TranslationParams &params);

// One language's table, as compiled in; loaded on first use.
const QHash<QString, QString> &table(AppLanguage language);

} // namespace AppTranslations
