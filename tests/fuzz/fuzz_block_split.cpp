// The block split: the input's bytes cut at LF into list entries (an entry keeps
// any CR), split into blocks; compared with the plain rule of searching the whole
// collected text after every entry.

#include "fuzz_support.h"
#include "instruments/block_split.h"

using namespace kalvento;
using namespace kalvento::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> entries = partsOf(bytesOf(data, size), '\n');

    Uchtest shared;
    resetBlocks(shared);
    shared.BlockCount = 7; // of an earlier printout
    splitIntoBlocks(entries, shared);

    // the rule as it reads: after every entry, the whole collected text is searched
    QList<QByteArray> blocks;
    QByteArray collected;
    for (const QByteArray &entry : entries) {
        collected += entry + "\r\n";
        if (collected.contains(kBlockSeparator)) {
            blocks << collected;
            collected.clear();
        }
    }

    FUZZ_CHECK(shared.DataText == collected);
    FUZZ_CHECK(shared.BlockCount == (blocks.isEmpty() ? 7 : blocks.size()));
    FUZZ_CHECK(shared.BlockIndex == blocks.size() + 1);
    FUZZ_CHECK(shared.Blocks.size() >= blocks.size());
    for (qsizetype i = 0; i < shared.Blocks.size(); ++i)
        FUZZ_CHECK(shared.Blocks.at(i) == blocks.value(i));
    return 0;
}
