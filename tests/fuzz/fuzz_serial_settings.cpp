// The line settings text of the serial control ("38400,n,8,1").

#include "fuzz_support.h"
#include "platform/comm_control.h"
#include "platform/serial_settings.h"

using namespace kalvento;
using namespace kalvento::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(bytesOf(data, size));
    try {
        const SerialSettings settings = parseSerialSettings(text);
        FUZZ_CHECK(settings.baudRate > 0);
        FUZZ_CHECK(text.count(QLatin1Char(',')) == 3);
        const double bits = bitsPerCharacter(settings);
        FUZZ_CHECK(bits >= 7 && bits <= 12);
    } catch (const SerialError &error) {
        // the message quotes the text, but only a short piece of it
        FUZZ_CHECK(!error.message().isEmpty());
        FUZZ_CHECK(error.message().size() <= 400);
    }
    return 0;
}
