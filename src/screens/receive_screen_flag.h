#pragma once

// True while a Receive screen exists: that screen then answers connection requests, otherwise
// the Home screen does. Touched only on the event loop.
namespace ReceiveScreen {
bool isOpen();
void setOpen(bool open);
} // namespace ReceiveScreen
