#include "evaluation/figures.h"

#include "evaluation/german_numbers.h"

#include <algorithm>
#include <cmath>

namespace kalvento::evaluation {

namespace {

double halfUnitOfLastPlace(int decimals)
{
    return 0.5 * std::pow(10.0, -double(decimals));
}

// Whether our figure lies within the rounding of the instrument's: its printed
// figure rounds to half a unit of its last place, and the readings it was made
// from (more exact inside the instrument) to half a unit of theirs.
bool agreesWith(const GaugeFigure &gauge, double ours, int readingDecimals)
{
    if (gauge.statistic == Statistic::Count)
        return ours == gauge.value;
    const double tolerance = halfUnitOfLastPlace(gauge.decimals) + halfUnitOfLastPlace(readingDecimals);
    const double slack = 1e-9 * std::max({1.0, std::abs(ours), std::abs(gauge.value)});
    return std::abs(ours - gauge.value) <= tolerance + slack;
}

std::optional<double> oursFor(const Figures &figures, Statistic statistic)
{
    switch (statistic) {
    case Statistic::Count: return double(figures.n);
    case Statistic::Mean: return figures.mean;
    case Statistic::Deviation: return figures.s;
    case Statistic::Minimum: return figures.min;
    case Statistic::Maximum: return figures.max;
    }
    return std::nullopt;
}

} // namespace

Figures computeFigures(const Block &block)
{
    Figures figures;
    figures.invalid = block.invalidEntries.size();
    if (!block.readings.isEmpty())
        figures.unit = block.readings.first().unit;

    figures.values.reserve(block.readings.size());
    figures.valueEntries.reserve(block.readings.size());
    double sum = 0;
    for (const Reading &reading : block.readings) {
        if (reading.unit != figures.unit) {
            ++figures.otherUnitReadings;
            if (!figures.otherUnits.contains(reading.unit))
                figures.otherUnits.append(reading.unit);
            continue;
        }
        figures.values.append(reading.value);
        figures.valueEntries.append(reading.entry);
        figures.decimals = std::max(figures.decimals, reading.decimals);
        sum += reading.value;
    }
    figures.n = figures.values.size();

    if (figures.n > 0) {
        const double mean = sum / double(figures.n);
        const auto [low, high] = std::minmax_element(figures.values.cbegin(), figures.values.cend());
        figures.mean = mean;
        figures.min = *low;
        figures.max = *high;
        figures.range = *high - *low;
        if (figures.n > 1) {
            double squares = 0;
            for (double value : std::as_const(figures.values))
                squares += (value - mean) * (value - mean);
            figures.s = std::sqrt(squares / double(figures.n - 1));
            if (mean != 0)
                figures.cv = *figures.s / std::abs(mean) * 100.0;
        }
    }

    for (int k = 0; k < kStatisticCount; ++k) {
        const auto statistic = Statistic(k);
        for (const GaugeFigure &gauge : block.gaugeFigures) {
            if (gauge.statistic != statistic)
                continue;
            GaugeComparison comparison;
            comparison.gauge = gauge;
            comparison.ours = oursFor(figures, statistic);
            comparison.agrees = comparison.ours && agreesWith(gauge, *comparison.ours, figures.decimals);
            figures.gaugeDisagrees = figures.gaugeDisagrees || !comparison.agrees;
            figures.gauge.append(comparison);
        }
    }
    return figures;
}

int shownDecimals(const Figures &figures, FigureColumn column)
{
    switch (column) {
    case FigureColumn::N:
    case FigureColumn::Invalid: return 0;
    case FigureColumn::Mean:
    case FigureColumn::S: return figures.decimals + 1;
    case FigureColumn::Min:
    case FigureColumn::Max:
    case FigureColumn::Range: return figures.decimals;
    case FigureColumn::Cv: return 1;
    }
    return 0;
}

QString germanFigure(const Figures &figures, FigureColumn column)
{
    std::optional<double> value;
    switch (column) {
    case FigureColumn::N: return QString::number(figures.n);
    case FigureColumn::Invalid: return QString::number(figures.invalid);
    case FigureColumn::Mean: value = figures.mean; break;
    case FigureColumn::S: value = figures.s; break;
    case FigureColumn::Min: value = figures.min; break;
    case FigureColumn::Max: value = figures.max; break;
    case FigureColumn::Range: value = figures.range; break;
    case FigureColumn::Cv: value = figures.cv; break;
    }
    return value ? germanNumber(*value, shownDecimals(figures, column)) : QStringLiteral("–");
}

QString germanQuantity(double value, int decimals, Unit unit)
{
    const QString number = germanNumber(value, decimals);
    return unit == Unit::None ? number : number + QLatin1Char(' ') + unitText(unit);
}

QString germanQuantityShortest(double value, Unit unit)
{
    const QString number = germanNumberShortest(value);
    return unit == Unit::None ? number : number + QLatin1Char(' ') + unitText(unit);
}

namespace {

QString unitPhrase(Unit unit)
{
    return unit == Unit::None ? QStringLiteral("ohne Einheit") : unitText(unit);
}

} // namespace

QString otherUnitWarning(const Figures &figures)
{
    if (figures.otherUnits.isEmpty())
        return {};
    QStringList others;
    for (Unit unit : figures.otherUnits)
        others << unitPhrase(unit);
    const QString count = figures.otherUnitReadings == 1
                              ? QStringLiteral("1 Messwert")
                              : QStringLiteral("%1 Messwerte").arg(figures.otherUnitReadings);
    return QStringLiteral("%1 in anderer Einheit (%2) nicht ausgewertet; die Kennwerte gelten für die Messwerte %3.")
        .arg(count, others.join(QStringLiteral(", ")),
             figures.unit == Unit::None ? unitPhrase(figures.unit) : QStringLiteral("in ") + unitText(figures.unit));
}

QStringList gaugeDisagreements(const Figures &figures)
{
    QStringList texts;
    for (const GaugeComparison &comparison : figures.gauge) {
        if (comparison.agrees)
            continue;
        const GaugeFigure &gauge = comparison.gauge;
        const bool count = gauge.statistic == Statistic::Count;
        const Unit unit = count ? Unit::None : (gauge.unit == Unit::None ? figures.unit : gauge.unit);
        const QString ours = comparison.ours
                                 ? germanQuantity(*comparison.ours,
                                                  count ? 0 : std::max(gauge.decimals, figures.decimals) + 1, unit)
                                 : QStringLiteral("nicht bestimmbar");
        texts << QStringLiteral("Gerät: %1 %2, berechnet %3.")
                     .arg(statisticName(gauge.statistic), germanQuantity(gauge.value, gauge.decimals, unit), ours);
    }
    return texts;
}

QString statisticName(Statistic statistic)
{
    switch (statistic) {
    case Statistic::Count: return QStringLiteral("Anzahl");
    case Statistic::Mean: return QStringLiteral("Mittelwert");
    case Statistic::Deviation: return QStringLiteral("Standardabweichung");
    case Statistic::Minimum: return QStringLiteral("Minimum");
    case Statistic::Maximum: return QStringLiteral("Maximum");
    }
    return {};
}

} // namespace kalvento::evaluation
