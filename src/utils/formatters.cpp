#include "formatters.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace {

constexpr std::array<const char *, 7> units{"B", "KB", "MB", "GB", "TB", "PB", "EB"};

// The quotient value / 1024^index in tenths, rounded half-way up. The quotient of a power of
// two is exact in a double, so integer arithmetic on the same value rounds it exactly.
std::uint64_t tenthsOf(std::uint64_t value, int index)
{
    const int shift = 10 * index;
    if (shift == 0) {
        return value * 10;
    }
    const std::uint64_t whole = value >> shift;
    const std::uint64_t remainder = value & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    return whole * 10 + ((remainder * 10 + half) >> shift);
}

} // namespace

QString formatBytes(qint64 bytes)
{
    if (bytes <= 0) {
        return QStringLiteral("0 B");
    }
    // The double, not the integer, is what gets divided; above 2^53 it is already rounded.
    const double value = static_cast<double>(bytes);
    const int index = static_cast<int>(std::floor(std::log(value) / std::log(1024.0)));
    const std::uint64_t tenths = tenthsOf(static_cast<std::uint64_t>(value), index);
    return QStringLiteral("%1.%2 %3")
        .arg(tenths / 10)
        .arg(tenths % 10)
        .arg(QLatin1String(units.at(static_cast<std::size_t>(index))));
}

QString formatSpeed(double bytesPerSecond)
{
    if (!(bytesPerSecond > 0)) {
        return QStringLiteral("0 B/s");
    }
    // A cast of a value beyond qint64 would be undefined; such speeds show as the largest count.
    constexpr double limit = 9223372036854775807.0;
    const qint64 whole = bytesPerSecond >= limit ? std::numeric_limits<qint64>::max()
                                                 : static_cast<qint64>(bytesPerSecond);
    return formatBytes(whole) + QStringLiteral("/s");
}
