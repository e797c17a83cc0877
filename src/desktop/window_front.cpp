/*
 * Undoes minimizing before the window is shown, raised and activated.
 */
#include "window_front.h"

#include <QWindow>

void bringToFront(QWindow *window)
{
    if (!window) {
        return;
    }
    if (window->windowStates() & Qt::WindowMinimized) {
        // Clearing this one flag keeps the others, so a maximized window comes back maximized.
        window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
    }
    window->show();
    window->raise();
    window->requestActivate();
}
