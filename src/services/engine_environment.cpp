/*
 * Builds the engine's configuration from its defaults and the default store file, then lets
 * environment variables replace single ports and time limits.
 */
#include "engine_environment.h"

#include "transfer_store.h"

#include <QtGlobal>

namespace {

template<typename T> void overrideFromEnvironment(const char *name, T &value)
{
    bool ok = false;
    // A variable that is unset, is not a number, does not fit an int or is not above zero leaves
    // the default in place.
    const qint64 number = qEnvironmentVariableIntValue(name, &ok);
    if (ok && number > 0) {
        // The explicit conversion serves duration fields too, which cannot be assigned a bare
        // number.
        value = T(number);
    }
}

} // namespace

TransferServiceConfig engineConfigFromEnvironment()
{
    TransferServiceConfig config;
    config.storeFile = TransferStore::defaultFile();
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
