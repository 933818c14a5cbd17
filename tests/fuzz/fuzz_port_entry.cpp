// The port dialog's entry rule (O.K.) and the language number on the clipboard.

#include "fuzz_support.h"
#include "port/port_dialog.h"

using namespace kalvento;
using namespace kalvento::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // the combo box and the clipboard hand over text; UTF-8 covers every character
    const QString text = QString::fromUtf8(bytesOf(data, size));

    if (!text.isEmpty()) {
        const PortEntry entry = portEntry(text);
        FUZZ_CHECK(!entry.taken.isEmpty() && entry.taken.size() <= 2);
        FUZZ_CHECK(text.endsWith(entry.taken));
        FUZZ_CHECK(entry.port >= -9 && entry.port <= 99);
    }

    const qint16 lang = langIndexFromText(text);
    FUZZ_CHECK(lang == 0 || lang == 1);
    return 0;
}
