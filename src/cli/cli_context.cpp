/*
 * Applies the command line and the stored preferences to an engine, and writes the tool's lines as
 * raw bytes by their length.
 */
#include "cli_context.h"

#include "engine_preferences.h"
#include "preferences.h"
#include "transfer_service.h"

#include <cstdio>

void configureEngine(TransferService &engine, const CliOptions &options)
{
    const auto store = Preferences::open();
    engine.setDeviceName(options.deviceName.isEmpty() ? EnginePreferences::deviceName(*store)
                                                      : options.deviceName);
    // The option can only add acceptance: without it, a stored true still holds.
    engine.setAlwaysAccept(options.acceptAll || EnginePreferences::alwaysAccept(*store));
}

void printOut(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    // Flushed per line, so a program reading through a pipe sees each event at once.
    std::fflush(stdout);
}

void printErr(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
