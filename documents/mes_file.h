#pragma once
// The ".mes" measurement data file: one line per entry, each ended by CR LF, then
// one further CR LF. Plain 8-bit text, byte for byte as received.

#include "core/line_store.h"

#include <QByteArray>
#include <QList>

namespace kalvento {

// The text of the list: every entry followed by CR LF; an empty list gives "".
QByteArray listText(const QList<QByteArray> &entries);

// The bytes of a ".mes" file: the text of the list, then CR LF.
QByteArray mesFileBytes(const QList<QByteArray> &entries);
// The same from a store, which hands its text over: no second copy of the list.
QByteArray mesFileBytes(LineStore entries);

// Reads a ".mes" file: a line ends at CR or CR LF, a lone LF stays in the line,
// a last line without terminator counts, empty lines are skipped.
LineStore readMesEntries(const QByteArray &bytes);
// The same entries as arrays of their own.
QList<QByteArray> parseMesFile(const QByteArray &bytes);

} // namespace kalvento
