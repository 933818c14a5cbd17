#pragma once
// The bytes one transfer sends, in the order and pieces they go out.

#include "sim/instruments.h"
#include "sim/options.h"

#include <QByteArray>
#include <QList>

namespace kalvento::sim {

struct Piece {
    enum Kind { Noise, StartMark, Line, Junk, EndOfFile };
    Kind kind;
    QByteArray bytes;
};

// A chunk of bytes from 128 up: dropped by the receiver's filter.
QByteArray junkChunk();

// n bytes of line noise from 127 up, the same on every run: what a line shows
// while the instrument powers up or its adapter settles.
QByteArray lineNoise(int n);

// The line noise asked for, the start mark (start-mark printouts; with the line
// end in the same piece when asked for), every line with the line end (the
// instrument's, or the one asked for), a junk chunk after every n-th line, then
// "End" and character 26 when asked for.
QList<Piece> playout(const InstrumentBehaviour &instrument, const QList<QByteArray> &lines,
                     const SimOptions &options);

// How many pieces are lines (the "End" line included).
int lineCount(const QList<Piece> &pieces);

} // namespace kalvento::sim
