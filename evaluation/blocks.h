#pragma once
// The list's entries gathered into blocks for the evaluation. A separator closes a
// block; a list without one is a single block; the entries after the last
// separator are a block only when they hold a reading or an invalid reading.
// Each reading keeps the number of its entry, so that a report can show the entry
// as received.

#include "core/line_store.h"
#include "evaluation/reading_rule.h"

#include <QByteArray>
#include <QList>

namespace kalvento::evaluation {

struct Reading {
    double value = 0;
    qsizetype entry = 0; // the entry's index in the list
    Unit unit = Unit::None;
    quint8 tagLength = 0;
    char tagText[kLongestTag] = {};
    int decimals = 0;    // as written

    // The probe tag as written; empty without one.
    QByteArrayView tag() const { return QByteArrayView(tagText, tagLength); }
};

// A statistics line of the instrument's own.
struct GaugeFigure {
    Statistic statistic = Statistic::Count;
    double value = 0;
    int decimals = 0;
    Unit unit = Unit::None;
    qsizetype entry = 0;
};

struct Block {
    int number = 1;            // 1, 2, ... in the order of the list
    qsizetype firstEntry = 0;  // the block's first entry
    qsizetype entryCount = 0;  // its entries, the closing separator included
    bool closed = false;       // ended by a separator
    QList<Reading> readings;   // every reading in order, of whatever unit
    QList<qsizetype> invalidEntries; // the entries of the invalid readings
    // The instrument's own figures: the last line of each kind after the block's
    // first reading or invalid reading (a header's "Min 20 µm" before the readings
    // is a limit set on the instrument, not a figure of the block).
    QList<GaugeFigure> gaugeFigures;
};

QList<Block> splitBlocks(const LineStore &entries);
QList<Block> splitBlocks(const QList<QByteArray> &entries);

} // namespace kalvento::evaluation

Q_DECLARE_TYPEINFO(kalvento::evaluation::Reading, Q_PRIMITIVE_TYPE);
Q_DECLARE_TYPEINFO(kalvento::evaluation::GaugeFigure, Q_PRIMITIVE_TYPE);
