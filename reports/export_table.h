#pragma once
// What an export writes: the readings of a list, one row each, and the figures of
// each block with its verdict. Plain data, filled from an evaluation; the writers
// know nothing else.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace kalvento {

struct ExportReading {
    int block = 1;               // 1, 2, ...
    int number = 1;              // its place among the block's readings, invalid ones counted
    std::optional<double> value; // nothing: an invalid reading ("---")
    int decimals = 0;            // digits after the decimal mark in the entry
    QString unit;                // "µm", "mil", "kA/m", ...; empty without one
    QByteArray entry;            // the entry as received
};

struct ExportBlock {
    int block = 1;
    QString unit;
    qsizetype n = 0;       // valid readings the figures are made of
    qsizetype invalid = 0; // invalid readings
    std::optional<double> mean, s, min, max, range, cv; // nothing where undefined
    int decimals = 0;      // min, max and range are shown with the readings' decimals,
    int meanDecimals = 0;  // mean and s with these
    QString verdict;       // in words ("bestanden"); empty without a rule
    QStringList reasons;   // every failed condition, with its numbers
    QStringList notes;     // remarks that decide nothing (other units, the gauge's figures)
};

struct ExportTable {
    QList<ExportReading> readings;
    QList<ExportBlock> blocks;
    QString rule;    // the rule and its limits in words; empty without a rule
    QString verdict; // the verdict of the whole list in words; empty without a rule
};

// The texts both formats share.
namespace export_text {
inline QString valid(const ExportReading &r) { return r.value ? QStringLiteral("ja") : QStringLiteral("nein"); }
// Column heads of the readings.
inline QStringList readingHeads()
{
    return {QStringLiteral("Block"), QStringLiteral("Nr"), QStringLiteral("Wert"),
            QStringLiteral("Einheit"), QStringLiteral("Gültig"), QStringLiteral("Zeile")};
}
} // namespace export_text

} // namespace kalvento
