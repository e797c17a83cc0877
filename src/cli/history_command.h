#pragma once

#include "cli_options.h"

// skimlane-cli history: the newest rows of the transfer history, newest first, one a line.
int runHistory(const CliOptions &options);
