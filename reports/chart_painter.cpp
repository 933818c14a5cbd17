#include "reports/chart_painter.h"

#include "evaluation/german_numbers.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace kalvento {

using evaluation::germanNumber;

namespace {

const QColor kFrame(0x80, 0x80, 0x80);
const QColor kGrid(0xE2, 0xE2, 0xE2);
const QColor kText(0x20, 0x20, 0x20);
const QColor kReading(0x1F, 0x4E, 0x9C);
const QColor kBar(0xB8, 0xCC, 0xEA);
const QColor kFailing(0xC6, 0x28, 0x28);
const QColor kNominal(0xE0, 0x7B, 0x00);
const QColor kMean(0x2E, 0x7D, 0x32);

QColor lineColor(ChartLine::Kind kind)
{
    switch (kind) {
    case ChartLine::Kind::Limit:
        return kFailing;
    case ChartLine::Kind::Nominal:
        return kNominal;
    case ChartLine::Kind::Mean:
        return kMean;
    }
    return kFailing;
}

Qt::PenStyle lineStyle(ChartLine::Kind kind)
{
    switch (kind) {
    case ChartLine::Kind::Limit:
        return Qt::SolidLine;
    case ChartLine::Kind::Nominal:
        return Qt::DashLine;
    case ChartLine::Kind::Mean:
        return Qt::DotLine;
    }
    return Qt::SolidLine;
}

bool failing(double value, const QList<ChartLine> &lines)
{
    for (const ChartLine &line : lines) {
        if ((line.bound == ChartLine::Bound::Lower && value < line.value)
            || (line.bound == ChartLine::Bound::Upper && value > line.value))
            return true;
    }
    return false;
}

// The decimals a step needs: 0 for 1, 2, 5, 10; 1 for 0.5; 2 for 0.02.
int decimalsOf(double step)
{
    if (!(step > 0))
        return 0;
    return std::max(0, int(-std::floor(std::log10(step) + 1e-9)));
}

// The smallest round number (1, 2 or 5 times a power of ten) not below x.
double niceCeil(double x)
{
    if (!(x > 0) || !std::isfinite(x))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(x)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (m * power >= x * (1 - 1e-9))
            return m * power;
    return 10 * power;
}

// Where things go inside the chart's area, in the painter's coordinates.
struct Layout {
    qreal pt = 1; // one typographic point
    QRectF run;   // the run chart's plot
    QRectF bars;  // the histogram's plot, same height
    qreal labelsLeft = 0;
    qreal textHeight = 0;
};

} // namespace

ChartPainter::ChartPainter(ChartData data, QFont font)
    : m_data(std::move(data)), m_font(std::move(font)), m_classes(histogram(m_data.readings)),
      m_values(valueAxis(m_data.readings, m_data.readings.isEmpty() ? QList<ChartLine>() : m_data.lines))
{
}

QColor ChartPainter::readingColor() { return kReading; }
QColor ChartPainter::failingColor() { return kFailing; }

double ChartPainter::niceStep(double rough)
{
    if (!(rough > 0) || !std::isfinite(rough))
        return 1;
    const double power = std::pow(10.0, std::floor(std::log10(rough)));
    const double m = rough / power;
    const double nice = m < 1.5 ? 1 : m < 3.5 ? 2 : m < 7.5 ? 5 : 10;
    return nice * power;
}

ChartPainter::Axis ChartPainter::valueAxis(const QList<double> &readings, const QList<ChartLine> &lines)
{
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    auto take = [&](double v) {
        if (std::isfinite(v)) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    };
    for (double v : readings)
        take(v);
    for (const ChartLine &line : lines)
        take(line.value);
    if (!(lo <= hi)) {
        lo = 0;
        hi = 1;
    }
    if (hi - lo <= std::max(std::abs(hi), std::abs(lo)) * 1e-12) {
        // one value alone: a window around it
        const double half = lo != 0 ? std::abs(lo) * 0.1 : 1;
        lo -= half;
        hi += half;
    } else {
        const double pad = (hi - lo) * 0.05;
        lo -= pad;
        hi += pad;
    }
    Axis axis;
    axis.step = niceStep((hi - lo) / 5);
    axis.from = std::floor(lo / axis.step) * axis.step;
    axis.to = std::ceil(hi / axis.step) * axis.step;
    axis.decimals = decimalsOf(axis.step);
    return axis;
}

ChartPainter::Axis ChartPainter::indexAxis(qsizetype count)
{
    Axis axis;
    axis.from = 1;
    axis.to = double(std::max<qsizetype>(count, 1));
    axis.step = std::max(1.0, niceStep((axis.to - 1) / 6));
    axis.decimals = 0;
    return axis;
}

ChartPainter::Histogram ChartPainter::histogram(const QList<double> &readings)
{
    QList<double> values;
    values.reserve(readings.size());
    for (double v : readings)
        if (std::isfinite(v))
            values << v;
    Histogram h;
    if (values.isEmpty())
        return h;
    std::sort(values.begin(), values.end());
    const double lo = values.first();
    const double hi = values.last();

    // The finest step between two readings: classes narrower than the instrument's
    // resolution would leave every other one empty.
    double resolution = std::numeric_limits<double>::infinity();
    for (qsizetype i = 1; i < values.size(); ++i)
        if (const double d = values[i] - values[i - 1]; d > std::max(std::abs(values[i]), 1.0) * 1e-9)
            resolution = std::min(resolution, d);

    if (!std::isfinite(resolution)) {
        // every reading the same: one class around it
        h.width = niceCeil(lo != 0 ? std::abs(lo) * 0.02 : 1);
        h.start = lo - h.width / 2;
        h.counts = {int(values.size())};
        return h;
    }
    const int target = std::clamp(int(std::ceil(std::sqrt(double(values.size())))), 5, 30);
    h.width = niceStep((hi - lo) / target);
    if (h.width <= resolution * (1 + 1e-9)) {
        // classes as fine as the readings: each centred on the readings' steps
        h.width = niceCeil(resolution);
        h.start = lo - h.width / 2;
    } else {
        h.start = std::floor(lo / h.width) * h.width;
    }
    const qsizetype classes = std::clamp<qsizetype>(qsizetype(std::floor((hi - h.start) / h.width + 1e-9)) + 1, 1, 1000);
    h.counts = QList<int>(classes, 0);
    for (double v : values) {
        const qsizetype k = std::clamp<qsizetype>(qsizetype(std::floor((v - h.start) / h.width + 1e-9)), 0, classes - 1);
        ++h.counts[k];
    }
    return h;
}

void ChartPainter::paint(QPainter &painter, const QRectF &area) const
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setFont(m_font);
    const QFontMetricsF metrics(m_font, painter.device());
    const qreal pt = painter.device() ? painter.device()->logicalDpiY() / 72.0 : 1.0;
    const qreal textHeight = metrics.height();
    // a line is never thinner than a pixel of the screen
    const qreal pixel = pt * 72.0 / std::max(72, painter.device() ? painter.device()->logicalDpiX() : 72);
    auto pen = [pt, pixel](const QColor &color, qreal widthPt, Qt::PenStyle style = Qt::SolidLine) {
        QPen p(color, std::max(widthPt * pt, pixel), style);
        p.setCapStyle(Qt::FlatCap);
        return p;
    };

    const QList<double> &readings = m_data.readings;
    const Axis &values = m_values;
    const Axis index = indexAxis(readings.size());
    const Histogram &classes = m_classes;
    const int highest = classes.counts.isEmpty() ? 1 : std::max(1, *std::max_element(classes.counts.begin(), classes.counts.end()));
    const double countStep = std::max(1.0, niceStep(highest / 3.0));
    const double countTop = std::ceil(highest / countStep) * countStep;

    // ---- layout -----------------------------------------------------------
    qreal tickWidth = metrics.horizontalAdvance(m_data.unit);
    for (double v = values.from; v <= values.to + values.step / 2; v += values.step)
        tickWidth = std::max(tickWidth, metrics.horizontalAdvance(germanNumber(v, values.decimals)));
    qreal labelWidth = 0;
    for (const ChartLine &line : m_data.lines)
        labelWidth = std::max(labelWidth, metrics.horizontalAdvance(line.label));

    const qreal left = area.left() + tickWidth + 4 * pt;
    const qreal top = area.top() + textHeight * 1.8;
    const qreal bottom = area.bottom() - textHeight * 2.2;
    const qreal right = area.right() - (labelWidth > 0 ? labelWidth + 10 * pt : 2 * pt);
    const qreal gap = 8 * pt;
    const qreal plotWidth = std::max(right - left - gap, 10 * pt);
    const QRectF run(left, top, plotWidth * 0.72, std::max(bottom - top, 10 * pt));
    const QRectF bars(run.right() + gap, top, plotWidth * 0.28, run.height());

    auto yOf = [&](double v) { return run.bottom() - (v - values.from) / (values.to - values.from) * run.height(); };
    const qreal inset = 4 * pt;
    auto xOf = [&](double i) {
        if (readings.size() <= 1)
            return run.center().x();
        return run.left() + inset + (i - 1) / double(readings.size() - 1) * (run.width() - 2 * inset);
    };
    auto barLength = [&](double count) { return count / countTop * bars.width(); };

    // ---- titles ----------------------------------------------------------------
    painter.setPen(kText);
    const QRectF titleRow(area.left(), area.top(), area.width(), textHeight * 1.2);
    painter.drawText(QRectF(area.left(), titleRow.top(), tickWidth, titleRow.height()), Qt::AlignRight | Qt::AlignVCenter, m_data.unit);
    painter.drawText(QRectF(run.left(), titleRow.top(), run.width(), titleRow.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Messwerte in Reihenfolge"));
    painter.drawText(QRectF(bars.left(), titleRow.top(), bars.width() + labelWidth, titleRow.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("Histogramm"));

    // ---- grid and value ticks ----------------------------------------------------
    for (double v = values.from; v <= values.to + values.step / 2; v += values.step) {
        const qreal y = yOf(v);
        painter.setPen(pen(kGrid, 0.5));
        painter.drawLine(QPointF(run.left(), y), QPointF(run.right(), y));
        painter.drawLine(QPointF(bars.left(), y), QPointF(bars.right(), y));
        painter.setPen(kText);
        painter.drawText(QRectF(area.left(), y - textHeight / 2, tickWidth, textHeight), Qt::AlignRight | Qt::AlignVCenter,
                         germanNumber(v, values.decimals));
    }

    // ---- index ticks ---------------------------------------------------------------
    const qreal tickRow = run.bottom() + 2 * pt;
    if (!readings.isEmpty()) {
        QList<double> ticks{1};
        for (double i = index.step; i <= index.to + 0.5; i += index.step)
            if (i > 1)
                ticks << i;
        // a tick's number centred below it, kept within [from, to] and off its left neighbour
        auto tickLabels = [&](const QList<std::pair<qreal, QString>> &labels, qreal from, qreal to) {
            qreal lastRight = -std::numeric_limits<qreal>::infinity();
            for (const auto &[x, text] : labels) {
                const qreal w = metrics.horizontalAdvance(text);
                const qreal left = std::clamp(x - w / 2, from, std::max(from, to - w));
                if (left < lastRight + 4 * pt)
                    continue;
                painter.setPen(pen(kFrame, 0.5));
                painter.drawLine(QPointF(x, run.bottom()), QPointF(x, run.bottom() + 2 * pt));
                painter.setPen(kText);
                painter.drawText(QRectF(left - pt, tickRow, w + 2 * pt, textHeight), Qt::AlignCenter, text);
                lastRight = left + w;
            }
        };
        QList<std::pair<qreal, QString>> labels;
        for (double i : ticks)
            labels << std::pair(xOf(i), germanNumber(i, 0));
        tickLabels(labels, run.left() - tickWidth / 2, run.right());
        labels.clear();
        for (double c = 0; c <= countTop + 0.5; c += countStep) {
            const qreal x = bars.left() + barLength(c);
            painter.setPen(pen(kGrid, 0.5));
            painter.drawLine(QPointF(x, bars.top()), QPointF(x, bars.bottom()));
            labels << std::pair(x, germanNumber(c, 0));
        }
        tickLabels(labels, bars.left() - gap / 2, area.right());
    }
    painter.setPen(kText);
    const QRectF captionRow(0, tickRow + textHeight, 0, textHeight);
    painter.drawText(QRectF(run.left(), captionRow.top(), run.width(), textHeight), Qt::AlignCenter,
                     QStringLiteral("Messwert Nr."));
    painter.drawText(QRectF(bars.left(), captionRow.top(), bars.width(), textHeight), Qt::AlignCenter,
                     QStringLiteral("Anzahl"));

    // ---- the histogram's bars ---------------------------------------------------
    painter.setPen(pen(kReading, 0.5));
    painter.setBrush(kBar);
    for (qsizetype k = 0; k < classes.counts.size(); ++k) {
        if (classes.counts[k] == 0)
            continue;
        const qreal y0 = yOf(classes.start + double(k) * classes.width);
        const qreal y1 = yOf(classes.start + double(k + 1) * classes.width);
        // a hair between neighbouring classes
        const qreal hair = std::min(0.6 * pt, std::abs(y0 - y1) / 4);
        painter.drawRect(QRectF(QPointF(bars.left(), std::min(y0, y1) + hair / 2),
                                QPointF(bars.left() + barLength(classes.counts[k]), std::max(y0, y1) - hair / 2)));
    }
    painter.setBrush(Qt::NoBrush);

    // ---- the readings ---------------------------------------------------------------
    if (!readings.isEmpty()) {
        painter.save();
        painter.setClipRect(run.adjusted(-pt, -pt, pt, pt));
        const qreal spacing = readings.size() > 1 ? (run.width() - 2 * inset) / double(readings.size() - 1) : run.width();
        QPolygonF path;
        if (spacing >= pixel) {
            path.reserve(readings.size());
            for (qsizetype i = 0; i < readings.size(); ++i)
                path << QPointF(xOf(double(i + 1)), yOf(readings[i]));
        } else {
            // more readings than columns: each column draws the lowest and the highest
            // of its readings, in the order they came, so the chart keeps its shape
            // at a fraction of the points
            const qsizetype columns = std::max<qsizetype>(1, qsizetype((run.width() - 2 * inset) / pixel));
            path.reserve(columns * 2);
            qsizetype i = 0;
            for (qsizetype c = 0; c < columns && i < readings.size(); ++c) {
                const qsizetype end = std::min<qsizetype>(readings.size(), (c + 1) * readings.size() / columns);
                qsizetype lo = i, hi = i;
                for (qsizetype j = i; j < end; ++j) {
                    if (readings[j] < readings[lo])
                        lo = j;
                    if (readings[j] > readings[hi])
                        hi = j;
                }
                const auto [first, second] = std::minmax(lo, hi);
                path << QPointF(xOf(double(first + 1)), yOf(readings[first]));
                if (second != first)
                    path << QPointF(xOf(double(second + 1)), yOf(readings[second]));
                i = std::max(end, i + 1);
            }
        }
        painter.setPen(pen(kReading, readings.size() > 200 ? 0.5 : 0.8));
        painter.drawPolyline(path);

        const bool markers = spacing >= 3 * pt;
        painter.setPen(Qt::NoPen);
        for (qsizetype i = 0; i < readings.size(); ++i) {
            const bool bad = failing(readings[i], m_data.lines);
            if (!markers && !bad)
                continue;
            const qreal radius = (bad ? 2.4 : 1.6) * pt;
            painter.setBrush(bad ? kFailing : kReading);
            painter.drawEllipse(QPointF(xOf(double(i + 1)), yOf(readings[i])), radius, radius);
        }
        painter.setBrush(Qt::NoBrush);
        painter.restore();
    }

    // ---- the lines and their names --------------------------------------------------
    if (!readings.isEmpty() && !m_data.lines.isEmpty()) {
        struct Named {
            qreal lineY;
            qreal textY;
            const ChartLine *line;
        };
        QList<Named> named;
        for (const ChartLine &line : m_data.lines)
            named << Named{yOf(line.value), yOf(line.value), &line};
        std::sort(named.begin(), named.end(), [](const Named &a, const Named &b) { return a.lineY < b.lineY; });
        // names close together move apart, then back inside the chart's height
        for (qsizetype i = 1; i < named.size(); ++i)
            named[i].textY = std::max(named[i].textY, named[i - 1].textY + textHeight);
        const qreal overflow = named.last().textY - (area.bottom() - textHeight / 2);
        if (overflow > 0)
            for (Named &n : named)
                n.textY -= overflow;
        for (qsizetype i = named.size() - 2; i >= 0; --i)
            named[i].textY = std::min(named[i].textY, named[i + 1].textY - textHeight);

        const qreal labelX = bars.right() + 8 * pt;
        for (const Named &n : named) {
            const QColor color = lineColor(n.line->kind);
            painter.setPen(pen(color, 0.9, lineStyle(n.line->kind)));
            painter.drawLine(QPointF(run.left(), n.lineY), QPointF(run.right(), n.lineY));
            painter.drawLine(QPointF(bars.left(), n.lineY), QPointF(bars.right(), n.lineY));
            painter.setPen(pen(color, 0.5));
            painter.drawLine(QPointF(bars.right(), n.lineY), QPointF(labelX - 2 * pt, n.textY));
            painter.setPen(color.darker(120));
            painter.drawText(QRectF(labelX, n.textY - textHeight / 2, labelWidth + 2 * pt, textHeight),
                             Qt::AlignLeft | Qt::AlignVCenter, n.line->label);
        }
    }

    // ---- frames ----------------------------------------------------------------------
    painter.setPen(pen(kFrame, 0.7));
    painter.drawRect(run);
    painter.drawRect(bars);
    if (readings.isEmpty()) {
        painter.setPen(kText);
        painter.drawText(run, Qt::AlignCenter, QStringLiteral("Keine gültigen Messwerte"));
    }
    painter.restore();
}

} // namespace kalvento
