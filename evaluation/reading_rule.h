#pragma once
// What a list entry is to the evaluation: a block separator, a reading, an invalid
// reading, a figure of the instrument's own statistics, or other text. The rule
// only reads the entry's bytes; the entry itself is never changed.
//
// A reading is the whole entry: an optional index, a number, an optional unit and
// an optional probe tag, with blanks (space, tab, CR, LF) between and around them
// ("   1      41.4 µm", "0007   38,2 µm", "3.14 mil  N1", "12: -0.30 kA/m").

#include <QByteArrayView>
#include <QString>
#include <QtGlobal>

namespace kalvento::evaluation {

enum class EntryKind : quint8 {
    Other,          // headers, dates, times, "Block 1", names
    Separator,      // 20 underscores: closes a block
    Reading,        // a measured value
    InvalidReading, // the reading's frame with a run of dashes in place of the number
    GaugeFigure,    // a statistics line of the instrument's own ("n= 12", "Mittelwert 41.2 µm")
};

enum class Unit : quint8 {
    None,
    Micrometre, // µm as the byte 0xB5, as UTF-8 (also the Greek mu), or "um"
    Millimetre,
    Mil, // "mil" or "mils"
    KiloAmperePerMetre,
    AmperePerMetre,
    MilliTesla,
    MicroTesla, // µT, "uT"
    Gauss,
    Oersted,
};

// The unit as the program writes it: "µm", "mm", "mil", "kA/m", "A/m", "mT", "µT",
// "G", "Oe"; "" for none.
QString unitText(Unit unit);

// The instrument's own figures, by what the label names.
enum class Statistic : quint8 {
    Count,     // n, Anzahl
    Mean,      // x, Mittel, Mittelwert, Mean
    Deviation, // s, Std
    Minimum,   // Min, Minimum
    Maximum,   // Max, Maximum
};
constexpr int kStatisticCount = 5;

// The longest probe tag ("N1", "F1", "Fe", "NFe").
constexpr int kLongestTag = 6;

// The key of a figure in the tool's JSON: "n", "mean", "s", "min", "max".
QString statisticKey(Statistic statistic);

struct EntryReading {
    EntryKind kind = EntryKind::Other;
    double value = 0;                        // Reading and GaugeFigure
    Unit unit = Unit::None;                  // Reading, InvalidReading, GaugeFigure
    int decimals = 0;                        // digits after the decimal point or comma, as written
    Statistic statistic = Statistic::Count;  // GaugeFigure
    // Where the number's text (its sign included) stands in the entry; -1 without one.
    qsizetype numberBegin = -1;
    qsizetype numberLength = 0;
    // Where the probe tag stands in the entry; -1 without one.
    qsizetype tagBegin = -1;
    qsizetype tagLength = 0;

    QByteArrayView numberIn(QByteArrayView entry) const
    {
        return numberBegin < 0 ? QByteArrayView() : entry.sliced(numberBegin, numberLength);
    }
    QByteArrayView tagIn(QByteArrayView entry) const
    {
        return tagBegin < 0 ? QByteArrayView() : entry.sliced(tagBegin, tagLength);
    }
};

// Reads one entry, in this order: a separator, a reading or an invalid reading, a
// statistics line of the instrument's own, otherwise other text.
EntryReading readEntry(QByteArrayView entry);

} // namespace kalvento::evaluation
