#include "reports/block_chart.h"

#include "evaluation/german_numbers.h"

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

} // namespace kalvento
