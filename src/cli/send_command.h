#pragma once

#include "cli_options.h"

// Sends every FILE to every --to receiver, as the Send screen's run does; answers the exit code.
int runSend(const CliOptions &options);
