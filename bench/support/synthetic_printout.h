#pragma once
// A block printout made up for the benchmarks, as a gauge prints it: "Block n",
// numbered readings in µm (0xB5) from 30 to 70, an invalid reading now and then,
// the gauge's own count and deviation at the block's end, then a separator.

#include "core/line_store.h"

#include <QByteArray>
#include <cstdio>

namespace kalvento::bench {

struct PrintoutStyle {
    bool decimalComma = false; // "41,4" as German gauges print it
    bool probeTag = false;     // "  N1" after the unit
};

inline LineStore syntheticPrintout(int blocks, int perBlock, PrintoutStyle style = {})
{
    LineStore store;
    store.reserve(qsizetype(blocks) * (perBlock + 4), qsizetype(blocks) * perBlock * 22);
    const char point = style.decimalComma ? ',' : '.';
    const char *tag = style.probeTag ? "  N1" : "";
    char line[64];
    for (int b = 0; b < blocks; ++b) {
        std::snprintf(line, sizeof line, "Block %d", b + 1);
        store.append(line);
        for (int i = 0; i < perBlock; ++i) {
            const int k = b * perBlock + i;
            if (k % 997 == 0)
                std::snprintf(line, sizeof line, "%5d      --- \xb5m", i + 1);
            else
                std::snprintf(line, sizeof line, "%5d  %4d%c%d \xb5m%s", i + 1, 30 + (k * 7919) % 40, point, k % 10, tag);
            store.append(line);
        }
        std::snprintf(line, sizeof line, "n= %d", perBlock - perBlock / 997);
        store.append(line);
        std::snprintf(line, sizeof line, "s= 11%c5 \xb5m", point);
        store.append(line);
        store.append(QByteArray(20, '_'));
    }
    return store;
}

} // namespace kalvento::bench
