#pragma once
// Plausible readings, the same on every run: what a gauge holds in its memory.

#include "sim/instruments.h"

#include <QByteArray>
#include <QList>

namespace kalvento::sim {

// What a real printout holds beyond plain readings; none of it by default.
struct PrintoutStyle {
    bool decimalComma = false;   // "41,4" in place of "41.4"
    int invalidEvery = 0;        // every n-th reading of a block is "---"; 0: none
    QByteArray tag;              // a probe tag after every reading ("N1"); empty: none
    bool statistics = false;     // the instrument's own n, mean and s at a block's end
    bool mils = false;           // coating thickness in mils ("1.97 mils") instead of µm
};

// The lines an instrument sends, without line ends. A block printout gives
// `blocks` blocks of `readings` readings, each block headed by its number, closed
// by its mean value and a line of 20 underscores; other instruments give
// `readings` numbered readings, each with the instrument's unit as it prints it:
// coating thickness in µm with the micro sign as the one byte 0xB5 (Latin-1, as
// the gauges send it), field strength in kA/m or mT. The style adds decimal
// commas, invalid readings, probe tags, the instrument's own statistics lines
// ("n= 9", "Mittelwert 41.23 µm", "s= 1.52 µm" over the readings as sent, in place
// of the block printout's mean) and mils for coating thickness.
QList<QByteArray> generatedReadings(const InstrumentBehaviour &instrument, int readings, int blocks,
                                    const PrintoutStyle &style = {});

// The lines of a text file: each ends at LF or CR LF; a last line without an end
// counts; empty lines stay.
QList<QByteArray> fileLines(const QByteArray &bytes);

} // namespace kalvento::sim
