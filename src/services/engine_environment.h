#pragma once

#include "transfer_service_config.h"

// The engine configuration of the application and of the command-line tool: the defaults,
// except where the SKIMLANE_* test variables say otherwise (ports and time limits, for isolated
// test runs).
TransferServiceConfig engineConfigFromEnvironment();
