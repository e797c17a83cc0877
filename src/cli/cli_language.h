#pragma once

#include "cli_options.h"
#include "language_service.h"

#include <QString>

// The language of the tool's lines: --lang when given (an unknown code gives English), else the
// choice stored by the application, else English. preferencesFile: empty means the
// application's own store, which is only read.
AppLanguage cliLanguage(const CliOptions &options, const QString &preferencesFile = {});
