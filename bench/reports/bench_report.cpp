// The inspection report of 10,000 readings (10 blocks of 1,000, as a block
// printout sends them, with the instrument's own figures and an invalid reading
// now and then), written as a PDF: time, pages, size and the process's peak
// memory; the chart of a block of 10,000 readings painted on a window-sized
// image, as the Statistik window draws it; and the Statistik window following a
// list of 1,000,000 readings in 50,000 blocks.

#include "app/statistics_window.h"
#include "core/line_store.h"
#include "documents/data_list_model.h"
#include "evaluation/evaluation.h"
#include "reports/block_chart.h"
#include "reports/chart_painter.h"
#include "reports/inspection_report.h"

#include <QElapsedTimer>
#include <QFile>
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace kalvento;
using namespace kalvento::evaluation;

namespace {

LineStore printout(int blocks, int perBlock)
{
    LineStore store;
    char line[64];
    for (int b = 0; b < blocks; ++b) {
        std::snprintf(line, sizeof line, "Block %d", b + 1);
        store.append(line);
        for (int i = 0; i < perBlock; ++i) {
            const int k = b * perBlock + i;
            if (k % 997 == 0)
                std::snprintf(line, sizeof line, "%5d      --- \xb5m", i + 1);
            else
                std::snprintf(line, sizeof line, "%5d  %4d.%d \xb5m", i + 1, 30 + (k * 7919) % 40, k % 10);
            store.append(line);
        }
        store.append("n= 999");
        store.append("s= 11.5 \xb5m");
        store.append(QByteArray(20, '_'));
    }
    return store;
}

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    RuleLimits limits;
    limits.rule = RuleKind::Iso19840;
    limits.nominal = 45;

    const LineStore entries = printout(10, 1000);
    const Evaluation evaluation = evaluate(entries, limits);
    ReportHead head;
    head[ReportField::Order] = QStringLiteral("Benchmark");
    const double before = peakMb();

    double best = 1e18, first = 0;
    qint64 size = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const QByteArray pdf = reportPdf(ReportInput{evaluation, entries, head});
        const double ms = timer.nsecsElapsed() / 1e6;
        size = pdf.size();
        if (run == 0)
            first = ms;
        best = std::min(best, ms);
    }
    const QString path = dir.filePath(QStringLiteral("report.pdf"));
    QElapsedTimer timer;
    timer.start();
    const auto failure = writeReportPdf(path, ReportInput{evaluation, entries, head});
    const double written = timer.nsecsElapsed() / 1e6;
    if (failure) {
        std::fprintf(stderr, "bench_report: %s\n", qPrintable(failure->reason));
        return 1;
    }
    // the pages: the PDF's page tree names their count
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    const auto count = QRegularExpression(QStringLiteral("/Count (\\d+)")).match(QString::fromLatin1(file.readAll()));
    std::printf("Report of 10,000 readings (10 blocks): %.0f ms (first run %.0f ms), written to a file %.0f ms; "
                "%s pages, %.1f MB; peak memory %.0f MB (%.0f MB before)\n",
                best, first, written, qPrintable(count.captured(1)), size / 1e6, peakMb(), before);

    const LineStore one = printout(1, 10000);
    const Evaluation block = evaluate(one, limits);
    QImage image(800, 320, QImage::Format_RGB32);
    double chartBest = 1e18;
    for (int run = 0; run < 5; ++run) {
        image.fill(Qt::white);
        QElapsedTimer t;
        t.start();
        QPainter painter(&image);
        ChartPainter(blockChartData(block.blocks.constFirst(), limits)).paint(painter, QRectF(image.rect()));
        painter.end();
        chartBest = std::min(chartBest, t.nsecsElapsed() / 1e6);
    }
    std::printf("Chart of one block of 10,000 readings on 800 x 320 pixels: %.1f ms\n", chartBest);

    // the window shown over a long list, its figures made anew as after a transfer
    DataListModel list;
    list.setEntries(printout(50000, 20));
    StatisticsWindow window(list, dir.path(), nullptr);
    window.show();
    QCoreApplication::processEvents();
    double refreshBest = 1e18;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer t;
        t.start();
        window.refreshNow();
        QCoreApplication::processEvents();
        refreshBest = std::min(refreshBest, t.nsecsElapsed() / 1e6);
    }
    std::printf("Statistik window over 1,000,000 readings in 50,000 blocks, figures made and shown anew: %.0f ms\n",
                refreshBest);
    return 0;
}
