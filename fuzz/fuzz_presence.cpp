// The presence datagram as discovery reads it, into a device table that must stay bounded.
#include "device_table.h"
#include "ipv4_text.h"
#include "presence_datagram.h"

#include <array>
#include <cstdlib>

namespace {

// Kept from one input to the next, so the bound is tested against devices gathered over the whole
// run, not those of a single input.
DeviceTable table;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first input byte picks the source: 6 % 4 = 2 gives 10.0.0.5. The rest is the datagram,
    // empty for a one-byte input.
    static const std::array<QString, 4> sources{QString(), QStringLiteral("127.0.0.1"),
                                                QStringLiteral("10.0.0.5"),
                                                QStringLiteral("255.255.255.255")};
    const QByteArrayView payload(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const std::optional<Presence::Announcement> heard =
        Presence::parseDatagram(payload, sources[data[0] % sources.size()]);
    if (heard) {
        if (payload.size() > Presence::maxDatagramBytes ||
            !Ipv4Text::reads(heard->address, Ipv4Text::Form::dotted)) {
            std::abort();
        }
        table.record(*heard, QDateTime(), DeviceTable::Clock::now());
    }
    // Checked after refused datagrams too.
    if (table.size() > DeviceTable::maxDevices) {
        std::abort();
    }
    return 0;
}
