#pragma once

// The engine reports on the console (qInfo, qDebug): useful when looking into a problem, noise
// beside the tool's own translated sentences otherwise. Warnings always pass.
void keepEngineConsoleLines(bool verbose);
