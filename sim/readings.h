#pragma once
// Plausible readings, the same on every run: what a gauge holds in its memory.

#include "sim/instruments.h"

#include <QByteArray>
#include <QList>

namespace kalvento::sim {

// The lines an instrument sends, without line ends. A block printout gives
// `blocks` blocks of `readings` readings, each block headed by its number, closed
// by its mean value and a line of 20 underscores; other instruments give
// `readings` numbered readings, each with the instrument's unit as it prints it:
// coating thickness in µm with the micro sign as the one byte 0xB5 (Latin-1, as
// the gauges send it), field strength in kA/m or mT.
QList<QByteArray> generatedReadings(const InstrumentBehaviour &instrument, int readings, int blocks);

// The lines of a text file: each ends at LF or CR LF; a last line without an end
// counts; empty lines stay.
QList<QByteArray> fileLines(const QByteArray &bytes);

} // namespace kalvento::sim
