#pragma once

#include "cli_options.h"
#include "language_service.h"

#include <QString>

// What the tool says about itself. Pure: the same language gives the same text.

// "skimlane-cli VERSION", the version the build and the package carry.
QString versionLine();

// The synopsis of every command and where to read more; printed after a usage error.
QString usageText(AppLanguage language);

// What each command does, its options with their defaults, where files go, the exit codes and
// one example each; for one command when topic is given, else for all.
QString helpText(AppLanguage language, std::optional<CliOptions::Command> topic = std::nullopt);
