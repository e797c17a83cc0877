#pragma once

#include "cli_options.h"

#include <QString>

class TransferService;

// Exit codes shared by every command.
namespace ExitCode {
constexpr int success = 0;
constexpr int failure = 1;
constexpr int usage = 2;
constexpr int interrupted = 130;
} // namespace ExitCode

// Gives engine the device name and always-accept setting of the application's preferences,
// except where options say otherwise (--name, --yes).
void configureEngine(TransferService &engine, const CliOptions &options);

// Writes one line to standard output (events) or standard error (everything else).
void printOut(const QByteArray &line);
void printErr(const QString &line);
