// The number readers: the leading number (port file, port entry, clipboard), the
// whole number (port entry, transfer port), plain and padded writing.

#include "core/number_text.h"
#include "fuzz_support.h"

#include <cmath>

using namespace kalvento;
using namespace kalvento::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = bytesOf(data, size);
    const double leading = leadingNumber(QByteArrayView(bytes));
    FUZZ_CHECK(std::isfinite(leading));

    // plain writing reads back as the same number, and is short
    const QByteArray plain = plainNumber(leading);
    FUZZ_CHECK(plain.size() <= 24);
    FUZZ_CHECK(leadingNumber(QByteArrayView(plain)) == leading || (leading == 0 && plain == "0"));
    const QByteArray padded = paddedNumber(leading);
    FUZZ_CHECK(padded == plain || padded == ' ' + plain);

    const QString text = QString::fromLatin1(bytes);
    if (const auto whole = wholeNumber(text)) {
        FUZZ_CHECK(std::isfinite(*whole));
        // a whole number is also the leading number of its text
        FUZZ_CHECK(leadingNumber(text) == *whole);
    }
    if (const auto port = portNumberFromText(text))
        FUZZ_CHECK(*port >= -32768 && *port <= 32767);
    const double rounded = roundHalfEven(leading);
    FUZZ_CHECK(std::fabs(rounded - leading) <= 0.5);
    return 0;
}
