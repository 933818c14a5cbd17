// The receiver's framing inside a whole transfer, over the recording doubles: the
// input picks the instrument and gives the script of chunks and port events.
//
// Input: byte 0 picks the instrument; the rest is cut at 0xFF into steps. A step
// whose first byte is below 0x10 sets the port's most recent event to that value
// (2 received, 7 end of file, others); the rest of the step is cut at 0xFE into
// chunks that arrive together. The last step presses Escape, so every wait ends.
//
// Properties: no crash, the transfer ends with the menus free and the port
// closed, and the list holds only bytes that came in, never more of them.

#include "fuzz_support.h"
#include "recording_doubles.h"

#include <array>

using namespace kalvento;
using namespace kalvento::fuzz;
using namespace kalvento::test;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QList<Instrument> instruments = allInstruments();
    const Instrument instrument = instruments.at(data[0] % instruments.size());

    Script script;
    std::array<qsizetype, 256> arrived{};
    qsizetype arrivedBytes = 0;
    for (const QByteArray &part : partsOf(bytesOf(data + 1, size - 1), char(0xFF))) {
        Step step;
        QByteArray rest = part;
        if (!rest.isEmpty() && static_cast<unsigned char>(rest.front()) < 0x10) {
            step.event = rest.front();
            rest.remove(0, 1);
        }
        if (!rest.isEmpty())
            for (const QByteArray &chunk : partsOf(rest, char(0xFE))) {
                step.arrive << chunk;
                for (char c : chunk)
                    ++arrived[static_cast<unsigned char>(c)];
                arrivedBytes += chunk.size();
            }
        script.steps << step;
    }
    script.steps << escape();

    Bench b(script);
    const TransferResult result = runTransfer(instrument, b.context);
    FUZZ_CHECK(result != TransferResult::FileFailed); // the block file dialog is cancelled
    FUZZ_CHECK(!b.view.menusLocked);
    FUZZ_CHECK(!b.comm.open);

    std::array<qsizetype, 256> listed{};
    qsizetype listedBytes = 0;
    for (const QByteArray &entry : b.view.list) {
        for (char c : entry)
            FUZZ_CHECK(++listed[static_cast<unsigned char>(c)] <= arrived[static_cast<unsigned char>(c)]);
        listedBytes += entry.size();
    }
    FUZZ_CHECK(listedBytes <= arrivedBytes);
    // one entry per line end at most, and a line end takes at least one byte
    FUZZ_CHECK(b.view.list.size() <= arrivedBytes);
    return 0;
}
