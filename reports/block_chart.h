#pragma once
// How a block is shown, on screen and in the report alike: what its chart holds
// under a rule (the block's valid readings and the rule's lines: limits, nominal
// value, the block's mean), its figures with their unit, the colour of a verdict.

#include "evaluation/evaluation.h"
#include "reports/chart_painter.h"

namespace kalvento {

// The lines of a rule, named in German ("Min 100", "80 % NDFT 96"). A reading the
// rule judges on its own and finds too low or too high is drawn red; sspc-pa2
// judges spots, not readings, and colours none.
QList<ChartLine> ruleLines(const evaluation::RuleLimits &limits);

ChartData blockChartData(const evaluation::BlockResult &block, const evaluation::RuleLimits &limits);

// A number of the block's unit with that unit ("41,25 µm"); "–" and numbers of a
// block without a unit stay as they are.
QString withUnit(const QString &number, evaluation::Unit unit);
// A figure's text with the block's unit where the figure has one (not n, the
// invalid readings nor the coefficient of variation).
QString figureText(const evaluation::Figures &figures, evaluation::FigureColumn column);

// The instrument's own figure as text: the count as a whole number, the others
// as it printed them, with its unit (the block's where it named none).
QString gaugeText(const evaluation::Figures &figures, const evaluation::GaugeComparison &gauge);

// Green passed, red failed, grey without a verdict.
QColor verdictColor(evaluation::Verdict verdict);

// Whether the list holds any reading or invalid reading at all.
bool holdsReadings(const evaluation::Evaluation &evaluation);

} // namespace kalvento
