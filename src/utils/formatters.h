#pragma once

#include <QString>

// A byte count in units of 1024 with one decimal, half-way rounded up: 1280 → "1.3 KB".
// 0 or less → "0 B". Counts of a pebibyte and more go on to "PB" and "EB".
QString formatBytes(qint64 bytes);

// formatBytes of the speed cut toward zero, plus "/s"; 0 or less (or not a number) → "0 B/s".
QString formatSpeed(double bytesPerSecond);
