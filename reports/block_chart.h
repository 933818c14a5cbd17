#pragma once
// What the chart of a block shows under a rule: the block's valid readings and the
// rule's lines (limits, nominal value, the block's mean).

#include "evaluation/evaluation.h"
#include "reports/chart_painter.h"

namespace kalvento {

// The lines of a rule, named in German ("Min 100", "80 % NDFT 96"). A reading the
// rule judges on its own and finds too low or too high is drawn red; sspc-pa2
// judges spots, not readings, and colours none.
QList<ChartLine> ruleLines(const evaluation::RuleLimits &limits);

ChartData blockChartData(const evaluation::BlockResult &block, const evaluation::RuleLimits &limits);

} // namespace kalvento
