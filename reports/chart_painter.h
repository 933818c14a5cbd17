#pragma once
// The chart of a block: its readings in order (a run chart) and, beside it on the
// same value axis, their histogram, with the rule's limit lines across both. The
// Statistik window paints it on screen and the inspection report into the PDF,
// where it stays vectors and real text. QPainter only.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>

class QPainter;
class QRectF;

namespace kalvento {

// A horizontal line across the chart at a value, named at its right end.
struct ChartLine {
    enum class Kind {
        Limit,   // a limit the rule sets (solid red)
        Nominal, // a nominal value or a limit on averages (dashed orange)
        Mean,    // the block's mean (dotted green)
    };
    double value = 0;
    QString label; // "Min 100", "NDFT 120"; the chart adds nothing
    Kind kind = Kind::Limit;
    // A reading below a Lower line or above an Upper one is drawn red.
    enum class Bound { None, Lower, Upper };
    Bound bound = Bound::None;
};

// What the chart shows: plain numbers, so that the chart knows nothing of rules.
struct ChartData {
    QList<double> readings; // the block's valid readings in the order they came
    QString unit;           // "µm", "kA/m", or empty
    QList<ChartLine> lines;
};

class ChartPainter {
public:
    // font: the size of the chart's texts (scaled to the device painted on). The
    // classes and the axes are made here, once, however often the chart is painted.
    explicit ChartPainter(ChartData data, QFont font = {});

    // Paints into area (in the painter's coordinates): run chart on the left,
    // histogram on the right, the lines' names beyond it. A block without readings
    // gets a frame that says so.
    void paint(QPainter &painter, const QRectF &area) const;

    const ChartData &data() const { return m_data; }

    // The value axis: from, to and the step between its labelled ticks.
    struct Axis {
        double from = 0;
        double to = 1;
        double step = 1;
        int decimals = 0;
    };
    // The value axis covers every reading and every line, with room around them.
    static Axis valueAxis(const QList<double> &readings, const QList<ChartLine> &lines);
    // The reading numbers' axis, 1 to n, in whole steps.
    static Axis indexAxis(qsizetype count);

    // The histogram's classes: equal widths from start, one count per class; a
    // value on a border falls into the class above it, the last class keeps its top.
    struct Histogram {
        double start = 0;
        double width = 1;
        QList<int> counts;
    };
    static Histogram histogram(const QList<double> &readings);

    // The closest "round" number (1, 2 or 5 times a power of ten) to a step.
    static double niceStep(double rough);

    // The colours, so that the window can name them in its legend.
    static QColor readingColor();
    static QColor failingColor();

private:
    ChartData m_data;
    QFont m_font;
    Histogram m_classes;
    Axis m_values;
};

} // namespace kalvento
