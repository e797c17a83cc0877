#pragma once

// The engine reports on the console (qInfo, qDebug): useful when looking into a problem, noise
// beside the program's own translated sentences, and a line a second in the session's log,
// otherwise. Warnings always pass.
void keepEngineConsoleLines(bool verbose);
