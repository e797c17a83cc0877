#pragma once

class QQmlApplicationEngine;

// With SKIMLANE_REPORT_STARTUP set, prints the wall-clock time of the first frame the window
// shows ("first frame at <ms since the epoch>") on standard error, for the start-up benchmark.
void reportFirstFrame(QQmlApplicationEngine &qml);
