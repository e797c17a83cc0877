#pragma once

class QWindow;

// Shows the window (also from the tray or hidden) and asks the window manager for the focus.
void bringToFront(QWindow *window);
