#include "reports/block_chart.h"

#include "evaluation/german_numbers.h"

#include <algorithm>

namespace kalvento {

using namespace evaluation;

QList<ChartLine> ruleLines(const RuleLimits &limits)
{
    QList<ChartLine> lines;
    if (!limits.rule)
        return lines;
    auto add = [&lines](double value, const QString &name, ChartLine::Kind kind, ChartLine::Bound bound) {
        lines << ChartLine{value, name + QLatin1Char(' ') + germanNumberShortest(value, 3), kind, bound};
    };
    using K = ChartLine::Kind;
    using B = ChartLine::Bound;
    switch (*limits.rule) {
    case RuleKind::Plain:
        if (limits.minimum)
            add(*limits.minimum, QStringLiteral("Min"), K::Limit, B::Lower);
        if (limits.maximum)
            add(*limits.maximum, QStringLiteral("Max"), K::Limit, B::Upper);
        break;
    case RuleKind::Iso19840:
        if (limits.nominal) {
            add(*limits.nominal, QStringLiteral("NDFT"), K::Nominal, B::None);
            add(*limits.nominal * 0.8, QStringLiteral("80 % NDFT"), K::Limit, B::Lower);
        }
        if (limits.maximum)
            add(*limits.maximum, QStringLiteral("Max"), K::Limit, B::Upper);
        break;
    case RuleKind::ImoPspc:
        if (limits.nominal) {
            add(*limits.nominal, QStringLiteral("NDFT"), K::Nominal, B::None);
            add(*limits.nominal * 0.9, QStringLiteral("90 % NDFT"), K::Limit, B::Lower);
        }
        break;
    case RuleKind::SspcPa2:
        if (limits.minimum) {
            add(*limits.minimum, QStringLiteral("Min"), K::Nominal, B::None);
            add(*limits.minimum * 0.8, QStringLiteral("80 % Min"), K::Limit, B::None);
        }
        if (limits.maximum) {
            add(*limits.maximum, QStringLiteral("Max"), K::Nominal, B::None);
            add(*limits.maximum * 1.2, QStringLiteral("120 % Max"), K::Limit, B::None);
        }
        break;
    }
    return lines;
}

ChartData blockChartData(const BlockResult &block, const RuleLimits &limits)
{
    ChartData data;
    data.readings = block.figures.values;
    data.unit = unitText(block.figures.unit);
    data.lines = ruleLines(limits);
    if (block.figures.mean)
        data.lines << ChartLine{*block.figures.mean,
                                QStringLiteral("Mittelwert ")
                                    + germanFigure(block.figures, FigureColumn::Mean),
                                ChartLine::Kind::Mean, ChartLine::Bound::None};
    return data;
}

QString withUnit(const QString &number, Unit unit)
{
    if (number == QStringLiteral("–") || unit == Unit::None)
        return number;
    return number + QLatin1Char(' ') + unitText(unit);
}

QString figureText(const Figures &figures, FigureColumn column)
{
    const QString text = germanFigure(figures, column);
    switch (column) {
    case FigureColumn::N:
    case FigureColumn::Invalid:
    case FigureColumn::Cv:
        return text;
    default:
        return withUnit(text, figures.unit);
    }
}

QString gaugeText(const Figures &figures, const GaugeComparison &gauge)
{
    const GaugeFigure &g = gauge.gauge;
    if (g.statistic == Statistic::Count)
        return germanNumber(g.value, 0);
    return withUnit(germanNumber(g.value, g.decimals), g.unit != Unit::None ? g.unit : figures.unit);
}

QColor verdictColor(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Pass:
        return QColor(0x2E, 0x7D, 0x32);
    case Verdict::Fail:
        return QColor(0xC6, 0x28, 0x28);
    case Verdict::None:
        break;
    }
    return QColor(0x61, 0x61, 0x61);
}

bool holdsReadings(const Evaluation &evaluation)
{
    return std::any_of(evaluation.blocks.begin(), evaluation.blocks.end(), [](const BlockResult &block) {
        return !block.block.readings.isEmpty() || !block.block.invalidEntries.isEmpty();
    });
}

} // namespace kalvento
