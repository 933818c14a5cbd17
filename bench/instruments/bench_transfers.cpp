// Transfers over a pseudo-terminal against the simulator, measured:
//   - CPU while a transfer waits for data (target: at most 2% of one core);
//   - Escape to the end of the transfer (target: at most 50 ms);
//   - lines into the list from an unpaced simulator (target: at least 1 MB/s);
//   - the block split of a long printout (target: linear in the entries).
// Usage: bench_transfers [seconds to wait, default 10] [cpu|escape|lines|split ...]

#include "headless_view.h"
#include "instruments/block_split.h"
#include "instruments/transfer.h"
#include "platform/serial_port.h"
#include "tests/support/sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace kalvento;
using namespace kalvento::test;

namespace {

double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

Uchtest sharedVariables()
{
    Uchtest shared;
    shared.ComPortNr = QStringLiteral("1");
    shared.CmdKes10 = Uchtest::deviceCommand("$kes10");
    shared.CmdKesa1 = Uchtest::deviceCommand("$kesa1");
    return shared;
}

struct Silent {
    QTemporaryDir dir;
    SimProcess sim;
    bool start(const QString &instrument)
    {
        if (!sim.start({instrument, "--pause", "600000", "--answer-after", "100000"})) {
            std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
            return false;
        }
        return true;
    }
};

// CPU of this thread while the transfer waits; Escape after the given time.
void cpuWhileWaiting(const QString &instrument, int seconds)
{
    Silent s;
    if (!s.start(instrument))
        return;
    SerialPortControl control(s.dir.path());
    control.setDevicePath(s.sim.slavePath());
    HeadlessView view;
    Uchtest shared = sharedVariables();
    TransferContext context{control, view, shared, s.dir.path()};
    QTimer::singleShot(seconds * 1000, [&view] { view.escapeRequested = true; });

    QElapsedTimer wall;
    wall.start();
    const double cpu0 = threadCpuMs();
    runTransfer(*instrumentFromId(instrument), context);
    const double cpu = threadCpuMs() - cpu0;
    const double ms = double(wall.elapsed());
    std::printf("  %-13s %6.0f ms waited, %7.1f ms CPU: %5.2f %% of one core\n", qPrintable(instrument), ms, cpu,
                100.0 * cpu / ms);
}

// Escape pressed at moments spread over the waiting; time until runTransfer returns.
void escapeToEnd(const QString &instrument, int rounds)
{
    Silent s;
    if (!s.start(instrument))
        return;
    QList<double> ms;
    for (int i = 0; i < rounds; ++i) {
        SerialPortControl control(s.dir.path());
        control.setDevicePath(s.sim.slavePath());
        HeadlessView view;
        Uchtest shared = sharedVariables();
        TransferContext context{control, view, shared, s.dir.path()};
        QElapsedTimer pressed;
        QTimer::singleShot(300 + 7 * i, [&] {
            view.escapeRequested = true;
            pressed.start();
        });
        runTransfer(*instrumentFromId(instrument), context);
        ms << pressed.nsecsElapsed() / 1e6;
    }
    std::sort(ms.begin(), ms.end());
    std::printf("  %-13s %d presses: median %.2f ms, slowest %.2f ms\n", qPrintable(instrument), rounds,
                ms.at(ms.size() / 2), ms.last());
}

// Bytes of lines (with their terminators) per second, first line to last.
void throughput(const QString &instrument, int lines, bool serviceEveryPass)
{
    QTemporaryDir dir;
    SimProcess sim;
    if (!sim.start({instrument, "--lines", QString::number(lines), "--pause", "100"})) {
        std::fprintf(stderr, "simulator: %s\n", qPrintable(sim.errorString()));
        return;
    }
    SerialPortControl control(dir.path());
    control.setDevicePath(sim.slavePath());
    HeadlessView view;
    view.serviceEveryPass = serviceEveryPass;
    QElapsedTimer clock, checked;
    qint64 first = -1, last = 0;
    checked.start();
    view.escapeWhen = [&] {
        if (view.list.size() == 1 && first < 0)
            first = clock.nsecsElapsed();
        if (view.list.size() == lines) {
            last = clock.nsecsElapsed();
            return true;
        }
        if (checked.elapsed() < 100)
            return false;
        checked.restart();
        return view.quietMs() > 2000 && sim.eventCount("played") > 0;
    };
    Uchtest shared = sharedVariables();
    TransferContext context{control, view, shared, dir.path()};
    clock.start();
    runTransfer(*instrumentFromId(instrument), context);
    qint64 bytes = 0;
    for (const QByteArray &l : view.list)
        bytes += l.size() + shared.LineEnd.size();
    const double seconds = (last - first) / 1e9;
    std::printf("  %-13s %-26s %lld lines, %lld bytes in %.3f s: %.2f MB/s%s\n", qPrintable(instrument),
                serviceEveryPass ? "events on every pass" : "the program's event service",
                qlonglong(view.list.size()), bytes, seconds, bytes / seconds / 1e6,
                view.list.size() == lines ? "" : "  (lines missing!)");
}

// The block split of entries readings long, one separator line after every `every`
// entries (0: none at all), best of three.
void blockSplit(int entries, int every)
{
    QList<QByteArray> list;
    list.reserve(entries);
    for (int i = 0; i < entries; ++i)
        list << ((every > 0 && i % every == every - 1) ? QByteArray(20, '_')
                                                       : QByteArray("  12.5 um  ") + QByteArray::number(i));
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        Uchtest shared;
        resetBlocks(shared);
        QElapsedTimer clock;
        clock.start();
        splitIntoBlocks(list, shared);
        best = std::min(best, clock.nsecsElapsed() / 1e6);
    }
    std::printf("  %7d entries, %-27s %8.2f ms\n", entries,
                every > 0 ? qPrintable(QStringLiteral("a separator every %1:").arg(every)) : "no separator:", best);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const int seconds = args.isEmpty() ? 10 : std::max(1, args.first().toInt());
    const QStringList parts = args.size() > 1 ? args.mid(1) : QStringList{"cpu", "escape", "lines", "split"};

    if (parts.contains("cpu")) {
        std::printf("CPU while a transfer waits for data (%d s each):\n", seconds);
        for (const char *id : {"tembo-fn", "tembo-st", "luxa-cable"})
            cpuWhileWaiting(QLatin1String(id), seconds);
        cpuWhileWaiting(QStringLiteral("tembo-master"), std::min(seconds, 10)); // the start-mark wait ends at 11 s
    }
    if (parts.contains("escape")) {
        std::printf("Escape to the end of the transfer:\n");
        for (const char *id : {"tembo-fn", "tembo-st", "orba-scan"})
            escapeToEnd(QLatin1String(id), 20);
    }
    if (parts.contains("lines")) {
        std::printf("Lines into the list, simulator unpaced:\n");
        for (const bool everyPass : {false, true})
            for (const char *id : {"fxu-st", "tembo-fn"})
                throughput(QLatin1String(id), 100000, everyPass);
    }
    if (parts.contains("split")) {
        std::printf("Block split of the list:\n");
        for (const int entries : {10000, 100000, 1000000})
            blockSplit(entries, 0);
        blockSplit(1000000, 20);
    }
    return 0;
}
