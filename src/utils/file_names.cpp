#include "file_names.h"

#include "control_characters.h"

#include <QStringList>

#include <optional>

namespace FileNames {

namespace {

const QString fallbackName = QStringLiteral("received_file");
const QString temporaryPrefix = QStringLiteral(".");
const QString temporarySuffix = QStringLiteral(".skimlane-part");
// A longer "extension" is more likely part of the name than a real file type.
constexpr int maxExtensionBytes = 32;

int utf8Length(QStringView text)
{
    return static_cast<int>(text.toUtf8().size());
}

// The longest prefix of text that fits in maxBytes UTF-8 bytes, never splitting a character.
QString truncatedToBytes(const QString &text, int maxBytes)
{
    int used = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const qsizetype width = text.at(end).isHighSurrogate() && end + 1 < text.size() ? 2 : 1;
        const int bytes = utf8Length(QStringView(text).mid(end, width));
        if (used + bytes > maxBytes) {
            break;
        }
        used += bytes;
        end += width;
    }
    return text.left(end);
}

} // namespace

QString temporaryName(const QString &storedName)
{
    return temporaryPrefix + storedName + temporarySuffix;
}

bool isTemporaryName(const QString &fileName)
{
    return fileName.size() > temporaryPrefix.size() + temporarySuffix.size() &&
           fileName.startsWith(temporaryPrefix) && fileName.endsWith(temporarySuffix);
}

namespace {

// The last component of receivedName cleaned, or nothing when it names no file.
std::optional<QString> cleanComponent(const QString &receivedName)
{
    const qsizetype cut = std::max(receivedName.lastIndexOf(QLatin1Char('/')),
                                   receivedName.lastIndexOf(QLatin1Char('\\')));
    QString name = receivedName.mid(cut + 1);
    // Judged before the replacement below turns white space such as tabs into visible "_".
    if (name.trimmed().isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
        return std::nullopt;
    }
    for (QChar &c : name) {
        if (QStringLiteral("<>:\"/\\|?*").contains(c) || ControlCharacters::isDeceptive(c)) {
            c = QLatin1Char('_');
        }
    }
    // A sender's file never passes for one of ours, which the list would leave out.
    if (isTemporaryName(name)) {
        name[0] = QLatin1Char('_');
    }
    return name;
}

} // namespace

QString cleanReceivedName(const QString &receivedName)
{
    return cleanComponent(receivedName).value_or(fallbackName);
}

QStringList cleanReceivedPath(const QString &receivedName)
{
    QStringList parts;
    for (const QString &part : receivedName.split(QLatin1Char('/'))) {
        if (const std::optional<QString> clean = cleanComponent(part)) {
            parts.append(*clean);
        }
    }
    if (parts.isEmpty()) {
        parts.append(fallbackName);
    }
    return parts;
}

QString candidateFolderName(const QString &cleanName, int n)
{
    const QString number = n > 0 ? QStringLiteral(" (%1)").arg(n) : QString();
    QString shortName = truncatedToBytes(cleanName, maxNameBytes - utf8Length(number));
    if (shortName.isEmpty()) {
        shortName = QStringLiteral("_");
    }
    return shortName + number;
}

QString candidateName(const QString &cleanName, int n)
{
    const qsizetype dot = cleanName.lastIndexOf(QLatin1Char('.'));
    const bool hasExtension =
        dot > 0 && utf8Length(QStringView(cleanName).mid(dot)) <= maxExtensionBytes;
    const QString stem = hasExtension ? cleanName.left(dot) : cleanName;
    const QString extension = hasExtension ? cleanName.mid(dot) : QString();
    const QString number = n > 0 ? QStringLiteral(" (%1)").arg(n) : QString();

    const int room =
        maxNameBytes - utf8Length(temporaryName({})) - utf8Length(number) - utf8Length(extension);
    QString shortStem = truncatedToBytes(stem, room);
    if (shortStem.isEmpty() && !stem.isEmpty()) {
        shortStem = QStringLiteral("_");
    }
    return shortStem + number + extension;
}

} // namespace FileNames
