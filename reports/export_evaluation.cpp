#include "reports/export_evaluation.h"

namespace kalvento {

using namespace evaluation;

namespace {

void appendReadings(ExportTable &table, const LineStore &entries, const Block &block)
{
    // Readings (of any unit) and invalid readings, merged back into the list's order.
    int number = 0;
    qsizetype invalid = 0;
    const auto appendInvalid = [&](qsizetype entry) {
        const QByteArrayView bytes = entries.at(entry);
        table.readings.append(ExportReading{block.number, ++number, std::nullopt, 0, unitText(readEntry(bytes).unit),
                                            bytes.toByteArray()});
    };
    for (const Reading &r : block.readings) {
        while (invalid < block.invalidEntries.size() && block.invalidEntries[invalid] < r.entry)
            appendInvalid(block.invalidEntries[invalid++]);
        table.readings.append(
            ExportReading{block.number, ++number, r.value, r.decimals, unitText(r.unit), entries.at(r.entry).toByteArray()});
    }
    while (invalid < block.invalidEntries.size())
        appendInvalid(block.invalidEntries[invalid++]);
}

ExportBlock blockRow(const BlockResult &b)
{
    const Figures &f = b.figures;
    ExportBlock row;
    row.block = b.block.number;
    row.unit = unitText(f.unit);
    row.n = f.n;
    row.invalid = f.invalid;
    row.mean = f.mean;
    row.s = f.s;
    row.min = f.min;
    row.max = f.max;
    row.range = f.range;
    row.cv = f.cv;
    row.decimals = shownDecimals(f, FigureColumn::Min);
    row.meanDecimals = shownDecimals(f, FigureColumn::Mean);
    row.verdict = verdictText(b.verdict.verdict);
    row.reasons = b.verdict.reasons;
    row.notes = b.verdict.notes;
    if (const QString warning = otherUnitWarning(f); !warning.isEmpty())
        row.notes << warning;
    row.notes << gaugeDisagreements(f);
    return row;
}

} // namespace

ExportTable exportTable(const LineStore &entries, const Evaluation &result)
{
    ExportTable table;
    Unit unit = Unit::None;
    for (const BlockResult &b : result.blocks) {
        appendReadings(table, entries, b.block);
        table.blocks.append(blockRow(b));
        if (unit == Unit::None)
            unit = b.figures.unit;
    }
    if (result.limits.rule) {
        table.rule = germanLimits(result.limits, unit);
        table.verdict = verdictText(result.verdict);
        if (!result.reasons.isEmpty())
            table.verdict += (table.verdict.isEmpty() ? QString() : QStringLiteral(": ")) + result.reasons.join(QLatin1Char(' '));
    }
    return table;
}

} // namespace kalvento
