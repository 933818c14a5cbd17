#pragma once
// The figures of a block: count, mean, sample standard deviation, minimum,
// maximum, range, coefficient of variation, invalid readings, and the instrument's
// own figures beside ours. Shown by the tool, the window and the report alike.

#include "evaluation/blocks.h"

#include <QList>
#include <QString>
#include <optional>

namespace kalvento::evaluation {

// The instrument's figure of one kind next to ours.
struct GaugeComparison {
    GaugeFigure gauge;
    std::optional<double> ours;
    // ours lies within the rounding of the instrument's figure and of the readings
    // it was made from; false also when we have no such figure
    bool agrees = false;
};

struct Figures {
    // The block's unit: that of its first reading; the figures are over the readings
    // of this unit.
    Unit unit = Unit::None;
    qsizetype n = 0;       // valid readings of the block's unit
    qsizetype invalid = 0; // invalid readings
    std::optional<double> mean, min, max, range;
    std::optional<double> s;  // sample standard deviation (n - 1), from two readings
    std::optional<double> cv; // s / |mean| in %, from two readings and a mean other than 0
    int decimals = 0;         // the most digits after the comma among the readings

    // Readings of other units: not in the figures, counted and named.
    qsizetype otherUnitReadings = 0;
    QList<Unit> otherUnits; // in order of first appearance

    // The values the figures and the rules are made of, in order, with their entries.
    QList<double> values;
    QList<qsizetype> valueEntries;

    // One per kind of figure the instrument printed, in the order n, mean, s, min, max.
    QList<GaugeComparison> gauge;
    bool gaugeDisagrees = false;
};

Figures computeFigures(const Block &block);

// The figures as a row shows them.
enum class FigureColumn { N, Mean, S, Min, Max, Range, Cv, Invalid };

// German text of a figure: n and invalid as whole numbers; min, max and range with
// the readings' decimals, mean and s with one more, cv with one decimal; "–" where
// undefined. Without unit.
QString germanFigure(const Figures &figures, FigureColumn column);
// Decimals shown for a column, by the rule above.
int shownDecimals(const Figures &figures, FigureColumn column);

// "2 Messwerte in anderer Einheit (mm, mil) nicht ausgewertet; die Kennwerte
// gelten für die Messwerte in µm." (German); empty when the
// block holds one unit only.
QString otherUnitWarning(const Figures &figures);

// "Gerät: Mittelwert 41,3 µm, berechnet 41,25 µm." for every figure that disagrees;
// empty when all agree.
QStringList gaugeDisagreements(const Figures &figures);

// A value with its unit in German writing: "41,3 µm", "12,5" without a unit.
QString germanQuantity(double value, int decimals, Unit unit);
QString germanQuantityShortest(double value, Unit unit);

// The German name of a figure: "Anzahl", "Mittelwert", "Standardabweichung",
// "Minimum", "Maximum".
QString statisticName(Statistic statistic);

} // namespace kalvento::evaluation
