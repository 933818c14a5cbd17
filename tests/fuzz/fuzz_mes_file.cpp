// The .mes reader: whatever it read, written and read again gives the same list,
// and every entry is bytes of the file.

#include "documents/mes_file.h"
#include "fuzz_support.h"

using namespace kalvento;
using namespace kalvento::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = bytesOf(data, size);
    const QList<QByteArray> entries = parseMesFile(file);

    qsizetype bytes = 0;
    for (const QByteArray &entry : entries) {
        FUZZ_CHECK(!entry.isEmpty());
        FUZZ_CHECK(!entry.contains('\r'));
        FUZZ_CHECK(file.contains(entry));
        bytes += entry.size();
    }
    FUZZ_CHECK(bytes <= file.size());

    const QByteArray written = mesFileBytes(entries);
    FUZZ_CHECK(written.size() == bytes + 2 * entries.size() + 2);
    FUZZ_CHECK(parseMesFile(written) == entries);
    // the file without CR or empty lines is written back byte for byte
    if (!file.contains('\n') && file == listText(entries) + "\r\n")
        FUZZ_CHECK(written == file);
    return 0;
}
