/*
 * Installs a Qt message handler that drops info and debug messages and forwards the rest to the
 * handler it replaced.
 */
#include "console_lines.h"

#include <QtGlobal>

namespace {

QtMessageHandler systemHandler = nullptr;

void quietHandler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtInfoMsg || type == QtDebugMsg) {
        return;
    }
    systemHandler(type, context, message);
}

} // namespace

void keepEngineConsoleLines(bool verbose)
{
    // Installing twice would save quietHandler as systemHandler, and forwarding a warning would
    // then recurse without end.
    if (!verbose && !systemHandler) {
        systemHandler = qInstallMessageHandler(quietHandler);
    }
}
