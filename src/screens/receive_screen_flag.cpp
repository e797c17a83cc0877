/*
 * One flag for the whole process, false at start, without locking.
 */
#include "receive_screen_flag.h"

namespace {
bool receiveScreenOpen = false;
}

namespace ReceiveScreen {

bool isOpen()
{
    return receiveScreenOpen;
}

void setOpen(bool open)
{
    receiveScreenOpen = open;
}

} // namespace ReceiveScreen
