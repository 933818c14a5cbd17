// The evaluation of a list of 1,000,000 readings (100 blocks of 10,000, as a
// block printout sends them, with the instrument's own figures and an invalid
// reading now and then): reading every entry, the blocks, the figures and each
// rule's verdict, from the list's store as the window and the tool hold it.

#include "core/line_store.h"
#include "evaluation/evaluation.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace kalvento;
using namespace kalvento::evaluation;

namespace {

LineStore bigPrintout()
{
    const int blocks = 100;
    const int perBlock = 10'000;
    LineStore store;
    store.reserve(qsizetype(blocks) * (perBlock + 5), qsizetype(blocks) * perBlock * 22);
    char line[64];
    for (int b = 0; b < blocks; ++b) {
        std::snprintf(line, sizeof line, "Block %d", b + 1);
        store.append(line);
        for (int i = 0; i < perBlock; ++i) {
            const int k = b * perBlock + i;
            if (k % 997 == 0)
                std::snprintf(line, sizeof line, "%5d      --- \xb5m", i + 1);
            else
                std::snprintf(line, sizeof line, "%5d  %4d,%d \xb5m  N1", i + 1, 30 + (k * 7919) % 40, k % 10);
            store.append(line);
        }
        store.append("n= 9990");
        store.append("Mittelwert 49,5 \xb5m");
        store.append("s= 11,5 \xb5m");
        store.append(QByteArray(20, '_'));
    }
    return store;
}

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

struct Timing {
    double wall = 1e18; // the best run
    double cpu = 1e18;  // the CPU time of the run with the least
};

Timing bestOf(int runs, const RuleLimits &limits, const LineStore &store, qsizetype &readings)
{
    Timing best;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        const double cpuBefore = cpuMs();
        t.start();
        const Evaluation result = evaluate(store, limits);
        best.wall = std::min(best.wall, t.nsecsElapsed() / 1e6);
        best.cpu = std::min(best.cpu, cpuMs() - cpuBefore);
        readings = 0;
        for (const BlockResult &block : result.blocks)
            readings += block.figures.n + block.figures.invalid;
    }
    return best;
}

} // namespace

int main()
{
    const LineStore store = bigPrintout();
    std::printf("evaluation of %lld entries (%.1f MB), best of 5:\n", (long long)store.size(),
                store.text().size() / 1e6);

    RuleLimits none;
    RuleLimits plain;
    plain.rule = RuleKind::Plain;
    plain.minimum = 30;
    plain.maximum = 70;
    RuleLimits iso;
    iso.rule = RuleKind::Iso19840;
    iso.nominal = 40;
    iso.maximum = 80;
    RuleLimits imo;
    imo.rule = RuleKind::ImoPspc;
    imo.nominal = 40;
    RuleLimits sspc;
    sspc.rule = RuleKind::SspcPa2;
    sspc.minimum = 40;
    sspc.maximum = 60;

    const std::pair<const char *, RuleLimits> cases[] = {
        {"no rule", none}, {"plain", plain}, {"iso19840", iso}, {"imo-pspc", imo}, {"sspc-pa2", sspc}};
    for (const auto &[name, limits] : cases) {
        qsizetype readings = 0;
        const Timing timing = bestOf(5, limits, store, readings);
        std::printf("  %-9s %lld readings: %.0f ms (CPU %.0f ms)\n", name, (long long)readings, timing.wall, timing.cpu);
    }
    return 0;
}
