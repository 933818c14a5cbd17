// Both readers of "Port.txt" (the window's first line as a number, the dialog's
// last non-empty line as it stands) and the writer.

#include "core/number_text.h"
#include "fuzz_support.h"
#include "port/port_file.h"

using namespace kalvento;
using namespace kalvento::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray file = bytesOf(data, size);

    const auto first = firstLine(file);
    FUZZ_CHECK(first.has_value() == !file.isEmpty());
    if (first) {
        FUZZ_CHECK(!first->contains('\r') && !first->contains('\n'));
        FUZZ_CHECK(file.startsWith(*first));
    }

    const auto number = portNumberFromFile(file);
    FUZZ_CHECK(number.has_value() == first.has_value());
    if (number) {
        FUZZ_CHECK(number->size() <= 24);
        // what the program writes, the window reads back as the same number
        const QByteArray written = portFileBytes(*number);
        FUZZ_CHECK(written.endsWith("\r\n"));
        FUZZ_CHECK(portNumberFromFile(written) == number);
    }

    const auto last = lastNonEmptyLine(file);
    if (last) {
        FUZZ_CHECK(!last->isEmpty());
        FUZZ_CHECK(!last->contains('\r') && !last->contains('\n'));
        FUZZ_CHECK(file.contains(*last));
        // the dialog's line as ComPortNr: written and read again without harm
        (void)portFileBytes(QString::fromLatin1(*last));
        (void)portNumberFromText(QString::fromLatin1(*last));
    } else {
        for (char c : file)
            FUZZ_CHECK(c == '\r' || c == '\n');
    }
    return 0;
}
