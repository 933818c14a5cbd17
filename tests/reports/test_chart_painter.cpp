// The chart of a block: its axes and classes as numbers, and what it paints
// (readings beyond a bound in red, a single high reading among 100,000 still seen,
// German numbers as real text in a PDF).

#include "tests/support/pdf_text.h"

#include "reports/block_chart.h"
#include "reports/chart_painter.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace kalvento;
using namespace kalvento::test;

namespace {

using Counts = QList<int>;

// Pixels near a colour (antialiased edges blend into white).
int pixelsNear(const QImage &image, const QColor &color, const QRect &area)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - color.red()) + std::abs(c.green() - color.green()) + std::abs(c.blue() - color.blue()) < 60)
                ++count;
        }
    return count;
}

QImage paintChart(const ChartData &data, QSize size = {900, 360})
{
    QImage image(size, QImage::Format_RGB32);
    image.setDotsPerMeterX(3780); // 96 dpi, as a screen
    image.setDotsPerMeterY(3780);
    image.fill(Qt::white);
    QPainter painter(&image);
    ChartPainter(data).paint(painter, QRectF(QPointF(0, 0), QSizeF(size)));
    painter.end();
    return image;
}

} // namespace

class TestChartPainter : public QObject {
    Q_OBJECT

private slots:
    void niceSteps_data()
    {
        QTest::addColumn<double>("rough");
        QTest::addColumn<double>("nice");
        QTest::newRow("1") << 1.0 << 1.0;
        QTest::newRow("1.4 down to 1") << 1.4 << 1.0;
        QTest::newRow("1.6 up to 2") << 1.6 << 2.0;
        QTest::newRow("3.4 down to 2") << 3.4 << 2.0;
        QTest::newRow("3.6 up to 5") << 3.6 << 5.0;
        QTest::newRow("7.6 up to 10") << 7.6 << 10.0;
        QTest::newRow("0.023") << 0.023 << 0.02;
        QTest::newRow("2500") << 2500.0 << 2000.0;
        QTest::newRow("0 gives 1") << 0.0 << 1.0;
        QTest::newRow("negative gives 1") << -3.0 << 1.0;
    }
    void niceSteps()
    {
        QFETCH(double, rough);
        QFETCH(double, nice);
        QCOMPARE(ChartPainter::niceStep(rough), nice);
    }

    // The value axis holds every reading and every line, in round steps.
    void valueAxisHoldsReadingsAndLines_data()
    {
        QTest::addColumn<QList<double>>("readings");
        QTest::addColumn<QList<double>>("lines");
        QTest::newRow("readings only") << QList<double>{41.4, 39.8, 46.3} << QList<double>{};
        QTest::newRow("a limit far above") << QList<double>{41.4, 39.8} << QList<double>{32, 120};
        QTest::newRow("negative field strengths") << QList<double>{-0.30, -0.12, 0.05} << QList<double>{-0.5, 0.5};
        QTest::newRow("one reading") << QList<double>{12.5} << QList<double>{};
        QTest::newRow("all zero") << QList<double>{0, 0, 0} << QList<double>{};
    }
    void valueAxisHoldsReadingsAndLines()
    {
        QFETCH(QList<double>, readings);
        QFETCH(QList<double>, lines);
        QList<ChartLine> chartLines;
        for (double v : lines)
            chartLines << ChartLine{v, QStringLiteral("x"), ChartLine::Kind::Limit, ChartLine::Bound::None};
        const ChartPainter::Axis axis = ChartPainter::valueAxis(readings, chartLines);
        QVERIFY(axis.to > axis.from);
        for (double v : readings + lines) {
            QVERIFY2(v > axis.from && v < axis.to, qPrintable(QString::number(v)));
        }
        QCOMPARE(ChartPainter::niceStep(axis.step), axis.step);
        const double ticks = (axis.to - axis.from) / axis.step;
        QVERIFY2(ticks >= 2 && ticks <= 12, qPrintable(QString::number(ticks)));
        QCOMPARE(std::round(ticks), std::round(ticks * 1e6) / 1e6);
    }

    void histogramClasses_data()
    {
        QTest::addColumn<QList<double>>("readings");
        QTest::addColumn<double>("start");
        QTest::addColumn<double>("width");
        QTest::addColumn<Counts>("counts");

        QList<double> oneToHundred;
        for (int i = 1; i <= 100; ++i)
            oneToHundred << i;
        QTest::newRow("1 to 100: a border value counts above")
            << oneToHundred << 0.0 << 10.0 << Counts{9, 10, 10, 10, 10, 10, 10, 10, 10, 10, 1};
        // classes narrower than the readings' steps would leave every other one empty
        QTest::newRow("as fine as the readings, centred on them")
            << QList<double>{41.4, 41.5, 41.5, 41.6} << 41.35 << 0.1 << Counts{1, 2, 1};
        QTest::newRow("all the same: one class") << QList<double>{50, 50, 50} << 49.5 << 1.0 << Counts{3};
        QTest::newRow("one reading") << QList<double>{-0.3} << -0.305 << 0.01 << Counts{1};
        QTest::newRow("none") << QList<double>{} << 0.0 << 1.0 << Counts{};
    }
    void histogramClasses()
    {
        QFETCH(QList<double>, readings);
        QFETCH(double, start);
        QFETCH(double, width);
        QFETCH(Counts, counts);
        const ChartPainter::Histogram h = ChartPainter::histogram(readings);
        QVERIFY2(std::abs(h.start - start) < 1e-9, qPrintable(QString::number(h.start, 'g', 17)));
        QVERIFY2(std::abs(h.width - width) < 1e-9, qPrintable(QString::number(h.width, 'g', 17)));
        QCOMPARE(h.counts, counts);
    }

    void classesHoldEveryReading()
    {
        QList<double> readings;
        for (int i = 0; i < 5000; ++i)
            readings << std::round((120 + 25 * std::sin(i * 0.37) + (i % 7)) * 10) / 10;
        const ChartPainter::Histogram h = ChartPainter::histogram(readings);
        int sum = 0;
        for (int c : h.counts)
            sum += c;
        QCOMPARE(sum, readings.size());
        QVERIFY(h.counts.size() >= 5 && h.counts.size() <= 80);
        QVERIFY(h.counts.constFirst() > 0 && h.counts.constLast() > 0);
    }

    // The lines each rule draws, named with German numbers, and which of them make
    // a reading red: only limits the rule sets on single readings.
    void ruleLines_data()
    {
        QTest::addColumn<QString>("rule");
        QTest::addColumn<QStringList>("lines"); // "name L" lower, "name U" upper, "name -" no bound

        QTest::newRow("no rule") << "" << QStringList{};
        QTest::newRow("plain, both") << "plain" << QStringList{"Min 30 L", "Max 46,2 U"};
        QTest::newRow("iso19840 with maximum") << "iso19840" << QStringList{"NDFT 40 -", "80 % NDFT 32 L", "Max 46,2 U"};
        QTest::newRow("imo-pspc") << "imo-pspc" << QStringList{"NDFT 40 -", "90 % NDFT 36 L"};
        QTest::newRow("sspc-pa2: spots are judged, not readings")
            << "sspc-pa2" << QStringList{"Min 30 -", "80 % Min 24 -", "Max 46,2 -", "120 % Max 55,44 -"};
    }
    void ruleLines()
    {
        QFETCH(QString, rule);
        QFETCH(QStringList, lines);
        evaluation::RuleLimits limits;
        limits.rule = evaluation::ruleFromName(rule);
        limits.nominal = 40;
        limits.minimum = 30;
        limits.maximum = 46.2;
        QStringList drawn;
        for (const ChartLine &line : kalvento::ruleLines(limits)) {
            const char bound = line.bound == ChartLine::Bound::Lower ? 'L' : line.bound == ChartLine::Bound::Upper ? 'U' : '-';
            drawn << line.label + QLatin1Char(' ') + QLatin1Char(bound);
        }
        QCOMPARE(drawn, lines);
    }

    // A reading beyond a bound is drawn red; without a bound none is. The line
    // itself is drawn orange here, so that only the readings can be red.
    void readingsBeyondABoundAreRed_data()
    {
        QTest::addColumn<int>("bound");
        QTest::addColumn<bool>("red");
        QTest::newRow("upper bound") << int(ChartLine::Bound::Upper) << true;
        QTest::newRow("no bound") << int(ChartLine::Bound::None) << false;
    }
    void readingsBeyondABoundAreRed()
    {
        QFETCH(int, bound);
        QFETCH(bool, red);
        ChartData data;
        data.readings = {10, 11, 10, 30, 10, 9};
        data.unit = QStringLiteral("µm");
        data.lines << ChartLine{20, QStringLiteral("Max 20"), ChartLine::Kind::Nominal, ChartLine::Bound(bound)};
        const QImage image = paintChart(data);
        QCOMPARE(pixelsNear(image, ChartPainter::failingColor(), image.rect()) > 10, red);
        QVERIFY(pixelsNear(image, ChartPainter::readingColor(), image.rect()) > 50);
    }

    // 100,000 readings on a few hundred pixels: each column draws its lowest and
    // highest reading, so one high reading among them still shows.
    void aSingleHighReadingAmongManyShows()
    {
        ChartData data;
        data.readings = QList<double>(100000, 50.0);
        data.readings[54321] = 100;
        data.readings[100] = 0;
        const QImage image = paintChart(data);
        // the readings of 50 run along the middle; only the two others reach the
        // upper and the lower quarter of the run chart (the left two thirds)
        const int w = image.width() * 2 / 3, h = image.height();
        QVERIFY(pixelsNear(image, ChartPainter::readingColor(), QRect(0, 0, w, h / 4)) > 0);
        QVERIFY(pixelsNear(image, ChartPainter::readingColor(), QRect(0, h * 5 / 8, w, h / 4)) > 0);
    }

    // In a PDF the chart's texts are real text, its numbers German.
    void pdfHoldsGermanNumbersAsText()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.pdf"));
        {
            QPdfWriter writer(path);
            writer.setResolution(600);
            QPainter painter(&writer);
            ChartData data;
            data.readings = {-0.30, -0.12, 0.05, 0.21, 0.18};
            data.unit = QStringLiteral("kA/m");
            data.lines << ChartLine{0.25, QStringLiteral("Max 0,25"), ChartLine::Kind::Limit, ChartLine::Bound::Upper};
            ChartPainter(data).paint(painter, QRectF(0, 0, writer.width(), writer.height() / 3));
            data.readings.clear();
            ChartPainter(data).paint(painter, QRectF(0, writer.height() / 2, writer.width(), writer.height() / 3));
        }
        const PdfPages pdf = readPdfPages(path);
        QVERIFY2(pdf.ok, qPrintable(pdf.error));
        const QString text = pdf.flat();
        for (const char *word : {"kA/m", "Messwerte in Reihenfolge", "Histogramm", "Messwert Nr.", "Anzahl", "Max 0,25",
                                 "Keine gültigen Messwerte"})
            QVERIFY2(text.contains(QString::fromUtf8(word)), word);
        QVERIFY(text.contains(QRegularExpression(QStringLiteral("-0,\\d"))));
        QVERIFY2(!text.contains(QRegularExpression(QStringLiteral("\\d\\.\\d"))), qPrintable(text));
    }
};

QTEST_MAIN(TestChartPainter)
#include "test_chart_painter.moc"
