/*
 * Looks up display text by key in JSON tables, one per language, held in the program's resources.
 * The first lookup loads the tables of all languages into one static array that is never changed
 * afterwards, so the references handed out stay valid until the program exits. A table that cannot
 * be loaded stays empty, and its lookups fall through to English and then to the key.
 */
#include "localization.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <array>

namespace AppTranslations {

namespace {

using Table = QHash<QString, QString>;
using Tables = std::array<Table, AppLanguages::languageCount>;

Table loadTable(AppLanguage language)
{
    QFile file(QStringLiteral(":/translations/%1.json").arg(AppLanguages::code(language)));
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "Translation table missing:" << file.fileName();
        return {};
    }
    QJsonParseError parseError{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (!document.isObject()) {
        qWarning().noquote() << "Translation table unreadable:" << file.fileName()
                             << parseError.errorString();
        return {};
    }
    Table table;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // A value that is not a string is stored as an empty text, which tr counts as found.
        table.insert(it.key(), it.value().toString());
    }
    return table;
}

const Tables &tables()
{
    static const Tables loaded = [] {
        Tables result;
        for (const AppLanguage language : AppLanguages::all()) {
            result.at(static_cast<std::size_t>(language)) = loadTable(language);
        }
        return result;
    }();
    return loaded;
}

} // namespace

const QHash<QString, QString> &table(AppLanguage language)
{
    // The enum value is the index, so it must lie below languageCount; at() throws otherwise.
    return tables().at(static_cast<std::size_t>(language));
}

QString fillPlaceholders(QString text, const TranslationParams &params)
{
    for (const auto &[name, value] : params) {
        // With a = "{b}" before b = "x", the text "{a}" ends as "x"; in the other order it ends as
        // "{b}".
        text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
    }
    return text;
}

QString tr(AppLanguage language, const QString &key, const TranslationParams &params)
{
    for (const AppLanguage source : {language, AppLanguage::enUS}) {
        const Table &texts = table(source);
        if (const auto found = texts.constFind(key); found != texts.cend()) {
            return fillPlaceholders(*found, params);
        }
    }
    return fillPlaceholders(key, params);
}

} // namespace AppTranslations
