// Export of readings: a list of N readings (blocks of 50 as a gauge prints them)
// evaluated under ISO 19840 and written to .xlsx or CSV, from the list to the file
// in place. One format per process, so that each peak of memory is its own.
//   bench_export xlsx|csv N

#include "core/line_store.h"
#include "evaluation/evaluation.h"
#include "reports/csv_export.h"
#include "reports/export_evaluation.h"
#include "reports/xlsx_export.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace kalvento;

namespace {

double peakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

LineStore gaugeList(int readings)
{
    LineStore list;
    char line[64];
    for (int i = 0; i < readings; ++i) {
        if (i % 50 == 0) {
            if (i > 0)
                list.append("____________________");
            std::snprintf(line, sizeof line, "Block %d", i / 50 + 1);
            list.append(line);
        }
        if (i % 97 == 13)
            std::snprintf(line, sizeof line, "%4d      ---  \xb5m", i % 50 + 1);
        else
            std::snprintf(line, sizeof line, "%4d   %4d.%d \xb5m", i % 50 + 1, int(38 + (qint64(i) * 7919) % 25), i % 10);
        list.append(line);
    }
    return list;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString format = argc > 1 ? QString::fromLatin1(argv[1]) : QStringLiteral("xlsx");
    const int count = argc > 2 ? std::atoi(argv[2]) : 10'000;
    QTemporaryDir dir;
    const LineStore list = gaugeList(count);
    evaluation::RuleLimits limits;
    limits.rule = evaluation::RuleKind::Iso19840;
    limits.nominal = 40;
    const QString path = dir.filePath(QStringLiteral("messwerte.") + format);
    const double before = peakMb();

    double best = 1e18;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer t;
        t.start();
        const ExportTable table = exportTable(list, evaluation::evaluate(list, limits));
        const auto failure = format == QLatin1String("csv") ? writeCsvFile(path, table.readings, CsvFormat::German)
                                                            : writeXlsxFile(path, table);
        const double ms = t.nsecsElapsed() / 1e6;
        if (failure) {
            std::fprintf(stderr, "%s: %s\n", qPrintable(format), qPrintable(failure->reason));
            return 1;
        }
        best = std::min(best, ms);
    }
    std::printf("%-5s %8d readings %9.1f ms  %7.0f KB  peak %.0f MB (%.0f MB before)\n", qPrintable(format), count, best,
                QFileInfo(path).size() / 1024.0, peakMb(), before);
    return 0;
}
