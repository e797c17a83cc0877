// The sender header as the receiver reads it, and its round trip through the sender's form.
#include "wire_protocol.h"

#include <cstdlib>

using namespace WireProtocol;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::optional<QString> text =
        decodeUtf8(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!text) {
        return 0;
    }
    const SenderHeader header = parseSenderHeader(*text);
    // A batch header rebuilt from what was read reads back the same.
    if (!header.batch.batchId.isEmpty() &&
        parseSenderHeader(buildSenderHeader(header.senderName, header.batch)) != header) {
        std::abort();
    }
    return 0;
}
