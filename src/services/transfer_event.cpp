#include "transfer_event.h"

#include <QMetaEnum>

#include <charconv>

namespace {

template<typename Enum> QString enumKey(Enum value)
{
    return QString::fromLatin1(QMetaEnum::fromType<Enum>().valueToKey(static_cast<int>(value)));
}

// Shortest round-trip decimal form, never an exponent, always a digit after the point:
// 1.0, 0.25, 200000.0.
QString doubleText(double value)
{
    // Room for the longest fixed form a double has (about 330 digits).
    char buffer[400];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1String("inf")) &&
        !text.contains(QLatin1String("nan"))) {
        text += QLatin1String(".0");
    }
    return text;
}

} // namespace

QString statusName(TransferStatus status)
{
    return enumKey(status);
}

QString directionName(TransferDirection direction)
{
    return enumKey(direction);
}

QString TransferEvent::toString() const
{
    // Plain concatenation: names and messages may contain '%' sequences that arg() would expand.
    return QLatin1String("TransferEvent(status: TransferStatus.") + statusName(status) +
           QLatin1String(", direction: TransferDirection.") + directionName(direction) +
           QLatin1String(", progress: ") + doubleText(progress) + QLatin1String(", speed: ") +
           doubleText(speed) + QLatin1String(", fileName: ") + fileName +
           QLatin1String(", fileSize: ") + QString::number(fileSize) +
           QLatin1String(", message: ") + message + QLatin1String(", batchId: ") + batchId +
           QLatin1String(", batchCount: ") + QString::number(batchCount) +
           QLatin1String(", currentIndex: ") + QString::number(currentIndex) + QLatin1Char(')');
}
