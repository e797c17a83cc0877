#pragma once

#include <QStringList>

// This machine's IPv4 addresses, best first, as its peers should reach it. Asked anew each
// time: interfaces come and go while the program runs.
namespace LocalAddresses {

QStringList ranked();

} // namespace LocalAddresses
