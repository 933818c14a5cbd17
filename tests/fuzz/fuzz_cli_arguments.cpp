// kalvento-cli's command line: the input cut at NUL bytes into arguments.

#include "cli/cli_arguments.h"
#include "core/number_text.h"
#include "fuzz_support.h"

using namespace kalvento;
using namespace kalvento::cli;
using namespace kalvento::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList arguments;
    if (size > 0)
        for (const QByteArray &part : partsOf(bytesOf(data, size), '\0'))
            arguments << QString::fromLocal8Bit(part);

    const ParsedArguments parsed = parseArguments(arguments);
    if (!parsed.error.isEmpty()) {
        FUZZ_CHECK(!parsed.help);
        // the message quotes the arguments, but only a short piece of each
        FUZZ_CHECK(parsed.error.size() <= 200);
        return 0;
    }
    if (parsed.help)
        return 0;
    FUZZ_CHECK(parsed.command != Command::General);
    const TransferOptions &t = parsed.transfer;
    if (parsed.command == Command::Transfer) {
        FUZZ_CHECK(t.port.isEmpty() || t.device.isEmpty());
        if (!t.port.isEmpty()) {
            const auto port = portNumberFromText(t.port);
            FUZZ_CHECK(port && *port >= 1);
        }
    }
    if (parsed.command == Command::Stats) {
        // the limits taken are ones the rule can judge by
        FUZZ_CHECK(!evaluation::checkLimits(parsed.stats.limits));
        FUZZ_CHECK(!parsed.stats.input.isEmpty());
        // a CSV form only with a CSV file
        FUZZ_CHECK(parsed.stats.csvFormat == CsvFormat::German || !parsed.stats.csvPath.isEmpty());
    }
    (void)usageText(parsed.command);
    return 0;
}
