#include "reports/inspection_report.h"

#include "core/file_write.h"
#include "documents/data_list_model.h"
#include "evaluation/german_numbers.h"
#include "reports/block_chart.h"
#include "reports/chart_painter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDate>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>
#include <utility>

namespace kalvento {

using namespace evaluation;

// ---- the head's fields ----------------------------------------------------------

QString reportFieldCaption(ReportField field)
{
    switch (field) {
    case ReportField::Order: return QStringLiteral("Auftrag / Objekt");
    case ReportField::Place: return QStringLiteral("Prüfort");
    case ReportField::Inspector: return QStringLiteral("Prüfer");
    case ReportField::Instrument: return QStringLiteral("Messgerät");
    case ReportField::Probe: return QStringLiteral("Sonde");
    case ReportField::Date: return QStringLiteral("Datum");
    case ReportField::Remark: return QStringLiteral("Bemerkung");
    }
    return {};
}

QString reportFieldKey(ReportField field)
{
    switch (field) {
    case ReportField::Order: return QStringLiteral("auftrag");
    case ReportField::Place: return QStringLiteral("pruefort");
    case ReportField::Inspector: return QStringLiteral("pruefer");
    case ReportField::Instrument: return QStringLiteral("messgeraet");
    case ReportField::Probe: return QStringLiteral("sonde");
    case ReportField::Date: return QStringLiteral("datum");
    case ReportField::Remark: return QStringLiteral("bemerkung");
    }
    return {};
}

std::optional<ReportField> reportFieldFromKey(QStringView key)
{
    QString name = key.toString().toLower();
    name.replace(QChar(u'ä'), QStringLiteral("ae"));
    name.replace(QChar(u'ö'), QStringLiteral("oe"));
    name.replace(QChar(u'ü'), QStringLiteral("ue"));
    if (name == QLatin1String("objekt"))
        return ReportField::Order;
    for (ReportField field : kReportFields)
        if (reportFieldKey(field) == name)
            return field;
    return std::nullopt;
}

QString todayText() { return QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy")); }

namespace {

// ---- the look ---------------------------------------------------------------------

QFont textFont(qreal points)
{
    QFont font(QStringLiteral("Arial"));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(points);
    return font;
}

QFont monoFont(qreal points)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::Monospace);
    font.setFixedPitch(true);
    font.setPointSizeF(points);
    return font;
}

// The colour of a verdict for the report's HTML.
QString colorOf(Verdict verdict) { return verdictColor(verdict).name(); }

QString esc(const QString &text) { return text.toHtmlEscaped(); }

// The unit of the first block that has one: the unit the limits are written in.
Unit listUnit(const Evaluation &evaluation)
{
    for (const BlockResult &block : evaluation.blocks)
        if (block.figures.n > 0 && block.figures.unit != Unit::None)
            return block.figures.unit;
    return Unit::None;
}

// ---- the text of the report ----------------------------------------------------

// A table with thin grey rules between its cells.
QString table(const QString &width)
{
    return QStringLiteral("<table width=\"%1\" cellspacing=\"0\" cellpadding=\"2\" border=\"1\" "
                          "style=\"border-collapse: collapse; border-color: #B0B0B0; border-style: solid;\">")
        .arg(width);
}

const QString kTableStyle = QStringLiteral(
    "th { background-color: #EEF2F8; font-weight: bold; text-align: left; } "
    "td.n, th.n { text-align: right; } "
    "h1 { font-size: 16pt; margin-bottom: 6pt; } "
    "h2 { font-size: 12pt; margin-top: 0pt; margin-bottom: 4pt; } "
    "p { margin-top: 2pt; margin-bottom: 2pt; } "
    "ul { margin-top: 0pt; margin-bottom: 2pt; } ");

QString headHtml(const ReportInput &input)
{
    const Evaluation &evaluation = input.evaluation;
    auto field = [&input](ReportField f) {
        QString text = input.head[f];
        if (f == ReportField::Date && text.trimmed().isEmpty())
            text = todayText();
        return esc(text).replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    };
    auto cell = [&](ReportField f) {
        return QStringLiteral("<th width=\"16%\">%1</th><td width=\"34%\">%2</td>").arg(esc(reportFieldCaption(f)), field(f));
    };
    QString html = QStringLiteral("<h1>Prüfbericht</h1>");
    html += table(QStringLiteral("100%"));
    html += QStringLiteral("<tr>%1%2</tr>").arg(cell(ReportField::Order), cell(ReportField::Date));
    html += QStringLiteral("<tr>%1%2</tr>").arg(cell(ReportField::Place), cell(ReportField::Inspector));
    html += QStringLiteral("<tr>%1%2</tr>").arg(cell(ReportField::Instrument), cell(ReportField::Probe));
    html += QStringLiteral("<tr><th>Regel</th><td colspan=\"3\">%1</td></tr>")
                .arg(esc(germanLimits(evaluation.limits, listUnit(evaluation))));
    html += QStringLiteral("<tr><th>%1</th><td colspan=\"3\">%2</td></tr>")
                .arg(esc(reportFieldCaption(ReportField::Remark)), field(ReportField::Remark));
    html += QStringLiteral("</table>");

    // the overall verdict
    qsizetype passed = 0, judged = 0;
    for (const BlockResult &block : evaluation.blocks) {
        if (block.verdict.verdict != Verdict::None)
            ++judged;
        if (block.verdict.verdict == Verdict::Pass)
            ++passed;
    }
    const QString color = colorOf(evaluation.verdict);
    QString verdict = evaluation.verdict == Verdict::None ? QStringLiteral("keine Bewertung")
                                                          : verdictText(evaluation.verdict);
    html += QStringLiteral("<p>&nbsp;</p><table width=\"100%\" cellspacing=\"0\" cellpadding=\"6\"><tr><td style=\"border: 1.5pt solid %1;\">"
                           "<p style=\"font-size: 14pt; font-weight: bold; color: %1;\">Gesamtergebnis: %2</p>")
                .arg(color, esc(verdict));
    if (evaluation.verdict != Verdict::None)
        html += QStringLiteral("<p>%1 von %2 %3 bestanden.</p>")
                    .arg(passed)
                    .arg(judged)
                    .arg(judged == 1 ? QStringLiteral("Block") : QStringLiteral("Blöcken"));
    for (const QString &reason : evaluation.reasons)
        html += QStringLiteral("<p>%1</p>").arg(esc(reason));
    html += QStringLiteral("</td></tr></table>");

    // every block in one line each
    html += QStringLiteral("<p>&nbsp;</p><h2>Übersicht</h2>") + table(QStringLiteral("100%")) + QStringLiteral("<tr>"
                           "<th>Block</th><th class=\"n\">n</th><th class=\"n\">Mittelwert</th><th class=\"n\">s</th>"
                           "<th class=\"n\">Min</th><th class=\"n\">Max</th><th class=\"n\">ungültig</th><th>Ergebnis</th></tr>");
    for (const BlockResult &block : evaluation.blocks) {
        const Figures &f = block.figures;
        html += QStringLiteral("<tr><td>%1</td><td class=\"n\">%2</td><td class=\"n\">%3</td><td class=\"n\">%4</td>"
                               "<td class=\"n\">%5</td><td class=\"n\">%6</td><td class=\"n\">%7</td>"
                               "<td style=\"color: %8;\">%9</td></tr>")
                    .arg(block.block.number)
                    .arg(figureText(f, FigureColumn::N), figureText(f, FigureColumn::Mean), figureText(f, FigureColumn::S),
                         figureText(f, FigureColumn::Min), figureText(f, FigureColumn::Max), figureText(f, FigureColumn::Invalid),
                         colorOf(block.verdict.verdict),
                         esc(block.verdict.verdict == Verdict::None ? QStringLiteral("–")
                                                                    : verdictText(block.verdict.verdict)));
    }
    html += QStringLiteral("</table>");
    if (!holdsReadings(evaluation))
        html += QStringLiteral("<p>Die Liste enthält keine Messwerte.</p>");
    return html;
}

// The instrument's own figure of a kind, as text with its unit; empty without one.
QString gaugeOf(const Figures &f, Statistic statistic, bool *disagrees)
{
    for (const GaugeComparison &g : f.gauge)
        if (g.gauge.statistic == statistic) {
            *disagrees = !g.agrees;
            return gaugeText(f, g);
        }
    return {};
}

QString blockHtml(const BlockResult &block, const RuleLimits &limits)
{
    const Figures &f = block.figures;
    const BlockVerdict &v = block.verdict;
    QString html = QStringLiteral("<h2>Block %1").arg(block.block.number);
    if (v.verdict != Verdict::None)
        html += QStringLiteral(" – <span style=\"color: %1;\">%2</span>").arg(colorOf(v.verdict), esc(verdictText(v.verdict)));
    html += QStringLiteral("</h2>");

    const bool gauge = !f.gauge.isEmpty();
    html += table(gauge ? QStringLiteral("70%") : QStringLiteral("50%"))
            + QStringLiteral("<tr><th>Kennwert</th><th class=\"n\">berechnet</th>%1</tr>")
                  .arg(gauge ? QStringLiteral("<th class=\"n\">vom Gerät</th>") : QString());
    struct Row {
        QString name;
        FigureColumn column;
        std::optional<Statistic> statistic;
    };
    const Row rows[] = {
        {QStringLiteral("Anzahl n"), FigureColumn::N, Statistic::Count},
        {QStringLiteral("Mittelwert"), FigureColumn::Mean, Statistic::Mean},
        {QStringLiteral("Standardabweichung s"), FigureColumn::S, Statistic::Deviation},
        {QStringLiteral("Minimum"), FigureColumn::Min, Statistic::Minimum},
        {QStringLiteral("Maximum"), FigureColumn::Max, Statistic::Maximum},
        {QStringLiteral("Spannweite"), FigureColumn::Range, std::nullopt},
        {QStringLiteral("Variationskoeffizient"), FigureColumn::Cv, std::nullopt},
        {QStringLiteral("ungültige Messwerte"), FigureColumn::Invalid, std::nullopt},
    };
    for (const Row &row : rows) {
        QString ours = figureText(f, row.column);
        if (row.column == FigureColumn::Cv && ours != QStringLiteral("–"))
            ours += QStringLiteral("\u00A0%");
        bool disagrees = false;
        const QString theirs = row.statistic ? gaugeOf(f, *row.statistic, &disagrees) : QString();
        html += QStringLiteral("<tr><td>%1</td><td class=\"n\">%2</td>").arg(esc(row.name), esc(ours));
        if (gauge)
            html += disagrees ? QStringLiteral("<td class=\"n\" style=\"color: %1; font-weight: bold;\">%2 ≠</td>").arg(colorOf(Verdict::Fail), esc(theirs))
                              : QStringLiteral("<td class=\"n\">%1</td>").arg(esc(theirs));
        html += QStringLiteral("</tr>");
    }
    html += QStringLiteral("</table>");

    if (limits.rule && *limits.rule == RuleKind::SspcPa2 && !v.spots.isEmpty()) {
        QStringList outside;
        for (qsizetype i = 0; i < v.spots.size(); ++i)
            if (v.spots[i].belowLimit || v.spots[i].aboveLimit)
                outside << QStringLiteral("%1: %2").arg(i + 1).arg(withUnit(germanNumber(v.spots[i].mean, f.decimals + 1), f.unit));
        QString spots = QStringLiteral("Spots zu je %1 Messwerten: %2").arg(limits.spotSize).arg(v.spots.size());
        if (v.spotMean)
            spots += QStringLiteral(", Mittel der Spots %1").arg(withUnit(germanNumber(*v.spotMean, f.decimals + 1), f.unit));
        spots += outside.isEmpty() ? QStringLiteral(", alle innerhalb der Grenzen.")
                                   : QStringLiteral("; außerhalb: %1.").arg(outside.mid(0, 30).join(QStringLiteral("; ")))
                                         + (outside.size() > 30 ? QStringLiteral(" und %1 weitere").arg(outside.size() - 30) : QString());
        html += QStringLiteral("<p>%1</p>").arg(esc(spots));
    }

    if (!v.reasons.isEmpty()) {
        html += QStringLiteral("<p style=\"color: %1; font-weight: bold;\">Nicht erfüllt:</p><ul>").arg(colorOf(Verdict::Fail));
        for (const QString &reason : v.reasons)
            html += QStringLiteral("<li>%1</li>").arg(esc(reason));
        html += QStringLiteral("</ul>");
    }
    QStringList notes = v.notes;
    if (const QString warning = otherUnitWarning(f); !warning.isEmpty())
        notes << warning;
    notes << gaugeDisagreements(f);
    if (!notes.isEmpty()) {
        html += QStringLiteral("<p style=\"font-weight: bold;\">Hinweise:</p><ul>");
        for (const QString &note : notes)
            html += QStringLiteral("<li>%1</li>").arg(esc(note));
        html += QStringLiteral("</ul>");
    }
    return html;
}

// ---- the pages ---------------------------------------------------------------------

// A run of text or a chart, laid out to the body's width. Block sections keep
// their text and chart on one page where they fit on one.
struct Piece {
    std::unique_ptr<QTextDocument> text;
    const BlockResult *chart = nullptr;
    bool keepTogether = false;
    // where lines stand in the text, top and bottom: the text is only cut between them
    QList<std::pair<qreal, qreal>> lines;
};

struct TextSlice {
    const QTextDocument *text;
    qreal from; // in the text
    qreal height;
    qreal y; // on the page's body
};

struct ChartPlace {
    const BlockResult *block;
    qreal y;
};

// The readings of a block in the appendix, in order, and where a page shows a run
// of them: column by column, top to bottom.
struct AppendixRow {
    QString number; // "12", or "–" for a reading that is not in the figures
    qsizetype entry;
};

struct AppendixBand {
    const BlockResult *block;
    bool continued;
    qsizetype first; // the block's first row in this band
    qsizetype count;
    int rows;
    qreal y;
};

struct Page {
    QList<TextSlice> texts;
    QList<ChartPlace> charts;
    QList<AppendixBand> bands;
    bool appendixTitle = false;
};

class Report {
public:
    Report(QPagedPaintDevice &device, const ReportInput &input) : m_device(device), m_input(input) {}
    bool paint();

private:
    void lay();
    void layPiece(Piece &piece);
    void layAppendix();
    void newPage();
    qreal room() const { return m_bodyHeight - m_y; }
    std::unique_ptr<QTextDocument> textDocument(const QString &html);
    void paintFrame(QPainter &painter, int page, int pages);
    void paintBand(QPainter &painter, const AppendixBand &band, qreal top);

    QPagedPaintDevice &m_device;
    const ReportInput &m_input;

    qreal m_pt = 1;
    qreal m_width = 0;
    qreal m_bodyTop = 0;
    qreal m_bodyHeight = 0;
    qreal m_chartHeight = 0;
    qreal m_gap = 0;

    std::vector<Piece> m_pieces;
    QList<Page> m_pages;
    qreal m_y = 0;

    QFont m_mono;
    qreal m_monoLine = 0;
    qreal m_numberWidth = 0;
    int m_columns = 1;
    qreal m_columnWidth = 0;
    QList<QList<AppendixRow>> m_appendix; // per block
};

std::unique_ptr<QTextDocument> Report::textDocument(const QString &html)
{
    auto text = std::make_unique<QTextDocument>();
    text->documentLayout()->setPaintDevice(&m_device);
    text->setDefaultFont(textFont(9));
    text->setDocumentMargin(0);
    text->setDefaultStyleSheet(kTableStyle);
    text->setHtml(html);
    text->setTextWidth(m_width);
    return text;
}

void Report::newPage()
{
    m_pages.append(Page{});
    m_y = 0;
}

void Report::layPiece(Piece &piece)
{
    QTextDocument &text = *piece.text;
    QAbstractTextDocumentLayout *layout = text.documentLayout();
    for (QTextBlock b = text.begin(); b.isValid(); b = b.next()) {
        const QRectF box = layout->blockBoundingRect(b);
        const QTextLayout *lines = b.layout();
        for (int i = 0; lines && i < lines->lineCount(); ++i) {
            const QRectF line = lines->lineAt(i).rect().translated(box.topLeft());
            piece.lines << std::pair(line.top(), line.bottom());
        }
    }
    const qreal height = text.size().height();
    const qreal chart = piece.chart ? m_chartHeight + m_gap / 2 : 0;
    if (piece.keepTogether && m_y > 0 && height + chart > room() && height + chart <= m_bodyHeight)
        newPage();

    // The text, cut between its lines where it runs over a page.
    qreal from = 0;
    while (from < height - 0.5) {
        if (height - from <= room()) {
            m_pages.last().texts << TextSlice{&text, from, height - from, m_y};
            m_y += height - from;
            break;
        }
        qreal cut = from;
        const qreal limit = from + room();
        for (const auto &[top, bottom] : piece.lines)
            if (bottom <= limit && bottom > cut) {
                // no other line may stand across this cut
                const bool clear = std::none_of(piece.lines.begin(), piece.lines.end(), [b = bottom](const auto &l) {
                    return l.first < b - 0.01 && l.second > b + 0.01;
                });
                if (clear)
                    cut = bottom;
            }
        if (cut <= from) {
            if (m_y > 0) {
                newPage();
                continue;
            }
            cut = limit; // a line taller than a page: cut it
        }
        m_pages.last().texts << TextSlice{&text, from, cut - from, m_y};
        newPage();
        from = cut;
    }
    if (piece.chart) {
        if (m_chartHeight > room() && m_y > 0)
            newPage();
        m_pages.last().charts << ChartPlace{piece.chart, m_y + m_gap / 2};
        m_y += chart;
    }
    m_y += m_gap;
}

void Report::layAppendix()
{
    const Evaluation &evaluation = m_input.evaluation;
    const QFontMetricsF metrics(m_mono, &m_device);
    qreal entryWidth = metrics.horizontalAdvance(QStringLiteral("0000000000"));
    qsizetype mostRows = 0;
    for (const BlockResult &block : evaluation.blocks) {
        // every reading and invalid reading in the order of the list
        QList<AppendixRow> rows;
        QList<qsizetype> entries;
        for (const Reading &r : block.block.readings)
            entries << r.entry;
        entries << block.block.invalidEntries;
        std::sort(entries.begin(), entries.end());
        const QList<qsizetype> &counted = block.figures.valueEntries;
        qsizetype next = 0;
        for (qsizetype entry : entries) {
            // the figures count the readings of the block's unit, in the same order
            while (next < counted.size() && counted[next] < entry)
                ++next;
            const bool inFigures = next < counted.size() && counted[next] == entry;
            rows << AppendixRow{inFigures ? QString::number(next + 1) : QStringLiteral("–"), entry};
        }
        mostRows = std::max(mostRows, rows.size());
        for (const AppendixRow &row : rows) {
            const QByteArrayView e = m_input.entries.at(row.entry);
            entryWidth = std::max(entryWidth, metrics.horizontalAdvance(DataListModel::drawnText(QByteArray::fromRawData(e.data(), std::min<qsizetype>(e.size(), 80)))));
        }
        m_appendix << rows;
    }
    m_monoLine = metrics.lineSpacing();
    m_numberWidth = metrics.horizontalAdvance(QString(QString::number(mostRows).size() + 1, QLatin1Char('0')));
    const qreal gap = 12 * m_pt;
    m_columnWidth = std::min(m_width, m_numberWidth + metrics.horizontalAdvance(QStringLiteral("  ")) + entryWidth);
    m_columns = std::clamp(int((m_width + gap) / (m_columnWidth + gap)), 1, 6);
    m_columnWidth = (m_width - gap * (m_columns - 1)) / m_columns;

    newPage();
    m_pages.last().appendixTitle = true;
    m_y = m_monoLine * 2.5;
    const qreal heading = m_monoLine * 1.6;
    for (qsizetype b = 0; b < evaluation.blocks.size(); ++b) {
        const QList<AppendixRow> &rows = m_appendix[b];
        qsizetype first = 0;
        bool continued = false;
        do {
            int fit = int((room() - heading) / m_monoLine);
            if (fit < std::min<qsizetype>(3, std::max<qsizetype>(1, rows.size())) && m_y > 0) {
                newPage();
                fit = int((room() - heading) / m_monoLine);
            }
            fit = std::max(fit, 1);
            const qsizetype left = rows.size() - first;
            const qsizetype count = std::min<qsizetype>(left, qsizetype(fit) * m_columns);
            const int bandRows = int((count + m_columns - 1) / m_columns);
            m_pages.last().bands << AppendixBand{&evaluation.blocks[b], continued, first, count, bandRows, m_y};
            m_y += heading + bandRows * m_monoLine + m_monoLine * 0.8;
            first += count;
            continued = true;
        } while (first < rows.size());
    }
}

void Report::lay()
{
    const int resolution = m_device.logicalDpiY();
    const QRectF page = m_device.pageLayout().paintRectPixels(resolution);
    m_pt = resolution / 72.0;
    m_width = page.width();
    const qreal header = 22 * m_pt;
    const qreal footer = 22 * m_pt;
    m_bodyTop = header;
    m_bodyHeight = page.height() - header - footer;
    m_chartHeight = std::min(m_bodyHeight * 0.36, 170 * m_pt);
    m_gap = 14 * m_pt;
    m_mono = monoFont(8);

    const Evaluation &evaluation = m_input.evaluation;
    m_pieces.push_back(Piece{textDocument(headHtml(m_input)), nullptr, false, {}});
    for (const BlockResult &block : evaluation.blocks)
        m_pieces.push_back(Piece{textDocument(blockHtml(block, evaluation.limits)), block.figures.n > 0 ? &block : nullptr, true, {}});

    newPage();
    for (Piece &piece : m_pieces)
        layPiece(piece);
    if (holdsReadings(evaluation))
        layAppendix();
}

void Report::paintFrame(QPainter &painter, int page, int pages)
{
    const qreal pt = m_pt;
    painter.save();
    painter.setFont(textFont(8));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    const QFontMetricsF metrics(painter.font(), &m_device);
    QString title = QStringLiteral("Prüfbericht");
    if (const QString order = m_input.head[ReportField::Order].simplified(); !order.isEmpty())
        title += QStringLiteral(" · ") + order;
    QString date = m_input.head[ReportField::Date].simplified();
    if (date.isEmpty())
        date = todayText();
    const qreal line = metrics.height();
    const QRectF head(0, 0, m_width, line);
    painter.drawText(head, Qt::AlignRight | Qt::AlignVCenter, date);
    painter.drawText(head.adjusted(0, 0, -metrics.horizontalAdvance(date) - 12 * pt, 0), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(title, Qt::ElideRight, m_width - metrics.horizontalAdvance(date) - 12 * pt));
    painter.setPen(QPen(QColor(0xA0, 0xA0, 0xA0), 0.5 * pt));
    painter.drawLine(QPointF(0, line + 3 * pt), QPointF(m_width, line + 3 * pt));

    const qreal footTop = m_bodyTop + m_bodyHeight + 8 * pt;
    painter.drawLine(QPointF(0, footTop), QPointF(m_width, footTop));
    painter.setPen(QColor(0x40, 0x40, 0x40));
    const QRectF foot(0, footTop + 3 * pt, m_width, line);
    painter.drawText(foot, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("KALVENTO"));
    painter.drawText(foot, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Seite %1 von %2").arg(page).arg(pages));
    painter.restore();
}

void Report::paintBand(QPainter &painter, const AppendixBand &band, qreal top)
{
    const qsizetype b = band.block - m_input.evaluation.blocks.constData();
    const QList<AppendixRow> &rows = m_appendix[b];
    const Figures &f = band.block->figures;
    painter.save();
    QFont bold = textFont(9);
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(Qt::black);
    QString heading = QStringLiteral("Block %1").arg(band.block->block.number);
    if (band.continued)
        heading += QStringLiteral(" (Fortsetzung)");
    else
        heading += QStringLiteral(" – %1 Messwerte, %2 ungültig").arg(f.n).arg(f.invalid);
    const qreal headingHeight = m_monoLine * 1.6;
    painter.drawText(QRectF(0, top, m_width, headingHeight), Qt::AlignLeft | Qt::AlignVCenter, heading);
    if (rows.isEmpty()) {
        painter.setFont(textFont(9));
        painter.drawText(QRectF(0, top + headingHeight, m_width, m_monoLine), Qt::AlignLeft | Qt::AlignVCenter,
                         QStringLiteral("keine Messwerte"));
    }

    painter.setFont(m_mono);
    const QFontMetricsF metrics(m_mono, &m_device);
    const qreal gap = (m_width - m_columns * m_columnWidth) / std::max(1, m_columns - 1);
    const qreal entryLeft = m_numberWidth + metrics.horizontalAdvance(QStringLiteral("  "));
    for (qsizetype i = 0; i < band.count; ++i) {
        const AppendixRow &row = rows[band.first + i];
        const int column = int(i / band.rows);
        const int line = int(i % band.rows);
        const qreal x = column * (m_columnWidth + gap);
        const qreal y = top + headingHeight + line * m_monoLine;
        painter.setPen(QColor(0x70, 0x70, 0x70));
        painter.drawText(QRectF(x, y, m_numberWidth, m_monoLine), Qt::AlignRight | Qt::AlignVCenter, row.number);
        painter.setPen(Qt::black);
        const QByteArrayView e = m_input.entries.at(row.entry);
        // a long entry shows its start; the list keeps every byte of it
        const QString shown = DataListModel::drawnText(QByteArray::fromRawData(e.data(), std::min<qsizetype>(e.size(), 400)));
        painter.drawText(QRectF(x + entryLeft, y, m_columnWidth - entryLeft, m_monoLine), Qt::AlignLeft | Qt::AlignVCenter,
                         metrics.elidedText(shown, Qt::ElideRight, m_columnWidth - entryLeft));
    }
    painter.restore();
}

bool Report::paint()
{
    lay();
    QPainter painter;
    if (!painter.begin(&m_device))
        return false;
    const int pages = int(m_pages.size());
    for (int p = 0; p < pages; ++p) {
        if (p > 0 && !m_device.newPage()) {
            painter.end();
            return false;
        }
        const Page &page = m_pages[p];
        paintFrame(painter, p + 1, pages);
        for (const TextSlice &slice : page.texts) {
            painter.save();
            painter.translate(0, m_bodyTop + slice.y - slice.from);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, slice.from, m_width, slice.height);
            context.palette.setColor(QPalette::Text, Qt::black);
            painter.setClipRect(context.clip);
            slice.text->documentLayout()->draw(&painter, context);
            painter.restore();
        }
        for (const ChartPlace &chart : page.charts) {
            const ChartPainter painterOfChart(blockChartData(*chart.block, m_input.evaluation.limits), textFont(7));
            painterOfChart.paint(painter, QRectF(0, m_bodyTop + chart.y, m_width, m_chartHeight));
        }
        if (page.appendixTitle) {
            painter.save();
            QFont title = textFont(12);
            title.setBold(true);
            painter.setFont(title);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(0, m_bodyTop, m_width, m_monoLine * 2), Qt::AlignLeft | Qt::AlignVCenter,
                             QStringLiteral("Anhang: Messwerte wie vom Gerät gesendet"));
            painter.restore();
        }
        for (const AppendixBand &band : page.bands)
            paintBand(painter, band, m_bodyTop + band.y);
    }
    return painter.end();
}

void setUpPage(QPagedPaintDevice &device)
{
    device.setPageLayout(QPageLayout(device.pageLayout().pageSize().isValid() ? device.pageLayout().pageSize()
                                                                             : QPageSize(QPageSize::A4),
                                     QPageLayout::Portrait, QMarginsF(20, 12, 15, 12), QPageLayout::Millimeter));
}

} // namespace

bool paintReport(QPagedPaintDevice &device, const ReportInput &input)
{
    // the report's margins hold for the report alone: a printer keeps its own for the list
    const QPageLayout before = device.pageLayout();
    setUpPage(device);
    Report report(device, input);
    const bool painted = report.paint();
    device.setPageLayout(before);
    return painted;
}

QByteArray reportPdf(const ReportInput &input)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setResolution(600);
        writer.setTitle(QStringLiteral("Prüfbericht"));
        writer.setCreator(QStringLiteral("KALVENTO"));
        if (!paintReport(writer, input))
            return {};
    }
    return buffer.data();
}

std::optional<WriteFailure> writeReportPdf(const QString &path, const ReportInput &input)
{
    const QByteArray pdf = reportPdf(input);
    if (pdf.isEmpty())
        return WriteFailure{QStringLiteral("Der Bericht konnte nicht erstellt werden."), WriteFailure::Existing::Unchanged};
    return writeWholeFile(path, pdf);
}

} // namespace kalvento
