#pragma once

#include "cli_options.h"

// Lists the devices heard on the network for options.seconds; answers the exit code.
int runDiscover(const CliOptions &options);
