#include "cli_context.h"

#include "engine_environment.h"

#include <cstdio>

TransferServiceConfig cliEngineConfig(const CliOptions &options)
{
    TransferServiceConfig config = engineConfigFromEnvironment();
    config.acceptAllOverride = options.acceptAll;
    config.deviceName = options.deviceName;
    return config;
}

void printOut(const QByteArray &line)
{
    std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void printErr(const QString &line)
{
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
