// Cleaning of a received name and the choice of a free name: whatever arrives, the result is
// one plain file name that fits the file system.
#include "utils/control_characters.h"
#include "utils/file_names.h"

#include <cstdlib>

namespace {

void require(bool condition)
{
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0) {
        return 0;
    }
    // The first byte picks the candidate number, the rest is the name as received.
    const int candidate = data[0] < 200 ? data[0] % 4 : data[0] * 1000;
    const QString received =
        QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString clean = FileNames::cleanReceivedName(received);
    require(!clean.trimmed().isEmpty());
    require(clean != QLatin1String(".") && clean != QLatin1String(".."));
    for (const QChar c : clean) {
        require(!QStringLiteral("<>:\"/\\|?*").contains(c) && !ControlCharacters::isDeceptive(c));
    }
    const QString stored = FileNames::candidateName(clean, candidate);
    require(!stored.isEmpty());
    require(FileNames::temporaryName(stored).toUtf8().size() <= FileNames::maxNameBytes);
    require(!FileNames::isTemporaryName(stored));
    require(!stored.contains(QLatin1Char('/')));
    return 0;
}
