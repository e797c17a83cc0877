#pragma once

#include "cli_options.h"

// Runs the receiving server until SIGINT or SIGTERM; answers the exit code.
int runReceive(const CliOptions &options);
