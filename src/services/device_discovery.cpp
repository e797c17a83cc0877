// Placeholder until the presence broadcast lands.
#include "transfer_service.h"

void TransferService::_startDesktopUdpBroadcast() {}
