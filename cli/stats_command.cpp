#include "cli/stats_command.h"

#include "cli/console_io.h"
#include "core/file_write.h"
#include "documents/mes_file.h"
#include "reports/csv_export.h"
#include "reports/export_evaluation.h"
#include "reports/xlsx_export.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <unistd.h>

namespace kalvento::cli {

using namespace evaluation;

namespace {

QJsonValue jsonNumber(const std::optional<double> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue jsonVerdict(Verdict verdict)
{
    return verdict == Verdict::None ? QJsonValue(QJsonValue::Null) : QJsonValue(verdictKey(verdict));
}

QJsonObject jsonBlock(const BlockResult &item)
{
    const Figures &f = item.figures;
    QJsonObject block;
    block.insert(QStringLiteral("block"), item.block.number);
    block.insert(QStringLiteral("unit"), f.unit == Unit::None || f.n == 0 ? QJsonValue(QJsonValue::Null)
                                                                         : QJsonValue(unitText(f.unit)));
    block.insert(QStringLiteral("n"), qint64(f.n));
    block.insert(QStringLiteral("invalid"), qint64(f.invalid));
    block.insert(QStringLiteral("mean"), jsonNumber(f.mean));
    block.insert(QStringLiteral("s"), jsonNumber(f.s));
    block.insert(QStringLiteral("min"), jsonNumber(f.min));
    block.insert(QStringLiteral("max"), jsonNumber(f.max));
    block.insert(QStringLiteral("range"), jsonNumber(f.range));
    block.insert(QStringLiteral("cv"), jsonNumber(f.cv));
    block.insert(QStringLiteral("verdict"), jsonVerdict(item.verdict.verdict));
    block.insert(QStringLiteral("reasons"), QJsonArray::fromStringList(item.verdict.reasons));

    if (f.gauge.isEmpty()) {
        block.insert(QStringLiteral("gauge"), QJsonValue(QJsonValue::Null));
    } else {
        QJsonObject gauge;
        for (const GaugeComparison &c : f.gauge)
            gauge.insert(statisticKey(c.gauge.statistic), c.gauge.value);
        block.insert(QStringLiteral("gauge"), gauge);
    }
    block.insert(QStringLiteral("gauge_disagrees"), f.gaugeDisagrees);

    QStringList notes = item.verdict.notes;
    if (const QString warning = otherUnitWarning(f); !warning.isEmpty())
        notes << warning;
    notes << gaugeDisagreements(f);
    block.insert(QStringLiteral("notes"), QJsonArray::fromStringList(notes));
    return block;
}

// A table of text cells: columns as wide as their widest cell.
class TextTable {
public:
    void addRow(const QStringList &cells) { m_rows << cells; }

    // leftAligned: the columns written from the left, the others from the right
    QString text(const QList<int> &leftAligned) const
    {
        QList<qsizetype> widths;
        for (const QStringList &row : m_rows)
            for (qsizetype c = 0; c < row.size(); ++c) {
                if (widths.size() <= c)
                    widths << 0;
                widths[c] = std::max(widths[c], row[c].size());
            }
        QString out;
        for (const QStringList &row : m_rows) {
            QString line;
            for (qsizetype c = 0; c < row.size(); ++c) {
                if (c > 0)
                    line += QStringLiteral("  ");
                line += leftAligned.contains(int(c)) ? row[c].leftJustified(widths[c]) : row[c].rightJustified(widths[c]);
            }
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out += line + QLatin1Char('\n');
        }
        return out;
    }

private:
    QList<QStringList> m_rows;
};

QString blockResultText(const Evaluation &result, const BlockResult &item)
{
    if (item.verdict.verdict != Verdict::None)
        return verdictText(item.verdict.verdict);
    return result.limits.rule && item.figures.n == 0 ? QStringLiteral("keine Messwerte") : QStringLiteral("–");
}

// The instrument's own figures of a block: "Anzahl 10, Mittelwert 41,3 µm".
QString gaugeFiguresText(const Figures &f)
{
    QStringList parts;
    for (const GaugeComparison &c : f.gauge) {
        const GaugeFigure &g = c.gauge;
        const Unit unit = g.statistic == Statistic::Count ? Unit::None : (g.unit == Unit::None ? f.unit : g.unit);
        parts << statisticName(g.statistic) + QLatin1Char(' ') + germanQuantity(g.value, g.decimals, unit);
    }
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString statsTable(const Evaluation &result)
{
    QString out;
    if (result.limits.rule) {
        // the limits carry the unit of the first block with readings
        Unit unit = Unit::None;
        for (const BlockResult &item : result.blocks)
            if (item.figures.n > 0) {
                unit = item.figures.unit;
                break;
            }
        out += QStringLiteral("Regel: %1\n\n").arg(germanLimits(result.limits, unit));
    }

    TextTable table;
    table.addRow({QStringLiteral("Block"), QStringLiteral("Einheit"), QStringLiteral("n"), QStringLiteral("Mittelwert"),
                  QStringLiteral("s"), QStringLiteral("Min"), QStringLiteral("Max"), QStringLiteral("Spannweite"),
                  QStringLiteral("VK %"), QStringLiteral("ungültig"), QStringLiteral("Ergebnis")});
    for (const BlockResult &item : result.blocks) {
        const Figures &f = item.figures;
        table.addRow({QString::number(item.block.number), f.n > 0 ? unitText(f.unit) : QString(),
                      germanFigure(f, FigureColumn::N), germanFigure(f, FigureColumn::Mean),
                      germanFigure(f, FigureColumn::S), germanFigure(f, FigureColumn::Min),
                      germanFigure(f, FigureColumn::Max), germanFigure(f, FigureColumn::Range),
                      germanFigure(f, FigureColumn::Cv), germanFigure(f, FigureColumn::Invalid),
                      blockResultText(result, item)});
    }
    out += table.text({1, 10});

    for (const BlockResult &item : result.blocks) {
        const Figures &f = item.figures;
        QStringList lines;
        for (const QString &reason : item.verdict.reasons)
            lines << QStringLiteral("  - ") + reason;
        for (const QString &note : item.verdict.notes)
            lines << QStringLiteral("  Hinweis: ") + note;
        if (const QString warning = otherUnitWarning(f); !warning.isEmpty())
            lines << QStringLiteral("  Hinweis: ") + warning;
        if (!f.gauge.isEmpty())
            lines << QStringLiteral("  Gerät: ") + gaugeFiguresText(f)
                         + (f.gaugeDisagrees ? QStringLiteral(" (weicht ab)") : QStringLiteral(" (stimmt überein)"));
        for (const QString &disagreement : gaugeDisagreements(f))
            lines << QStringLiteral("  Abweichung: ") + disagreement;
        if (lines.isEmpty())
            continue;
        out += QStringLiteral("\nBlock %1:\n").arg(item.block.number) + lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
    }

    if (result.limits.rule) {
        out += QStringLiteral("\nErgebnis: %1\n").arg(verdictText(result.verdict));
        if (result.verdict == Verdict::Fail)
            for (const QString &reason : result.reasons)
                out += QStringLiteral("  ") + reason + QLatin1Char('\n');
    }
    return out;
}

QByteArray statsJson(const Evaluation &result)
{
    QJsonObject root;
    root.insert(QStringLiteral("rule"), result.limits.rule ? QJsonValue(ruleName(*result.limits.rule))
                                                           : QJsonValue(QJsonValue::Null));
    root.insert(QStringLiteral("verdict"), jsonVerdict(result.verdict));
    root.insert(QStringLiteral("reasons"), QJsonArray::fromStringList(result.reasons));
    QJsonArray blocks;
    for (const BlockResult &item : result.blocks)
        blocks.append(jsonBlock(item));
    root.insert(QStringLiteral("blocks"), blocks);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

namespace {

// The files of --xlsx and --csv; a failure is named on standard error, and the
// other file is still written.
bool writeExports(const StatsOptions &options, const ExportTable &table)
{
    bool written = true;
    const auto report = [&written](const QString &path, const std::optional<WriteFailure> &failure) {
        if (!failure)
            return;
        written = false;
        (void)writeAll(STDERR_FILENO, QStringLiteral("kalvento-cli: Die Messwerte konnten nicht nach „%1“ exportiert werden: %2\n%3\n")
                                          .arg(path, failure->reason, existingFileNote(*failure))
                                          .toUtf8());
    };
    if (!options.xlsxPath.isEmpty())
        report(options.xlsxPath, writeXlsxFile(options.xlsxPath, table));
    if (!options.csvPath.isEmpty())
        report(options.csvPath, writeCsvFile(options.csvPath, table.readings, options.csvFormat));
    return written;
}

} // namespace

int runStatsCommand(const StatsOptions &options)
{
    QByteArray bytes;
    if (options.input == QLatin1String("-")) {
        if (const auto reason = readAll(STDIN_FILENO, bytes)) {
            (void)writeAll(STDERR_FILENO,
                           QStringLiteral("kalvento-cli: Die Standardeingabe kann nicht gelesen werden: %1.\n")
                               .arg(*reason)
                               .toUtf8());
            return exit_code::Failed;
        }
    } else if (const auto reason = readWholeFile(options.input, bytes)) {
        (void)writeAll(STDERR_FILENO, QStringLiteral("kalvento-cli: Die Datei „%1“ kann nicht gelesen werden: %2.\n")
                                          .arg(options.input, *reason)
                                          .toUtf8());
        return exit_code::Failed;
    }

    const LineStore entries = readMesEntries(bytes);
    const Evaluation result = evaluate(entries, options.limits);
    const QByteArray output = options.json ? statsJson(result) : statsTable(result).toUtf8();
    if (const auto reason = writeAll(STDOUT_FILENO, output)) {
        (void)writeAll(STDERR_FILENO,
                       QStringLiteral("kalvento-cli: Die Ausgabe kann nicht geschrieben werden: %1.\n").arg(*reason).toUtf8());
        return exit_code::Failed;
    }
    // Each file asked for is written, whichever failed before it.
    bool written = true;
    if (!options.reportPath.isEmpty()) {
        if (const auto failure = writeReportPdf(options.reportPath, ReportInput{result, entries, options.reportHead})) {
            (void)writeAll(STDERR_FILENO, QStringLiteral("kalvento-cli: Der Prüfbericht „%1“ kann nicht geschrieben werden: %2. %3\n")
                                              .arg(options.reportPath, failure->reason, existingFileNote(*failure))
                                              .toUtf8());
            written = false;
        }
    }
    if (!writeExports(options, exportTable(entries, result)))
        written = false;
    if (!written)
        return exit_code::Failed;
    return result.verdict == Verdict::Fail ? exit_code::RuleFailed : exit_code::Ok;
}

} // namespace kalvento::cli
