#include "cli_context.h"

#include <cstdio>

namespace {

template<typename T> void overrideFromEnvironment(const char *name, T &value)
{
    bool ok = false;
    const qint64 number = qEnvironmentVariableIntValue(name, &ok);
    if (ok && number > 0) {
        value = T(number);
    }
}

} // namespace

TransferServiceConfig cliEngineConfig(const CliOptions &options)
{
    TransferServiceConfig config;
    config.acceptAllOverride = options.acceptAll;
    overrideFromEnvironment("SKIMLANE_TRANSFER_PORT", config.transferPort);
    overrideFromEnvironment("SKIMLANE_DISCOVERY_PORT", config.discoveryPort);
    overrideFromEnvironment("SKIMLANE_DECISION_TIMEOUT_MS", config.decisionTimeout);
    overrideFromEnvironment("SKIMLANE_STALL_TIMEOUT_MS", config.stallTimeout);
    overrideFromEnvironment("SKIMLANE_CONFIRM_TIMEOUT_MS", config.confirmTimeout);
    overrideFromEnvironment("SKIMLANE_REQUEST_TIMEOUT_MS", config.requestTimeout);
    overrideFromEnvironment("SKIMLANE_DATA_FLOOR_WINDOW_MS", config.dataFloorWindow);
    overrideFromEnvironment("SKIMLANE_ANSWER_TIMEOUT_MS", config.answerTimeout);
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
