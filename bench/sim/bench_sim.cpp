// What kalvento-sim costs and how close it keeps to the line: CPU time while it
// waits for the program, bytes per second unpaced, paced time against the line
// speed, and the delay from the program's open to the first byte.

#include "sim/readings.h"
#include "slave_client.h"
#include "tests/support/sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <cstdio>

using kalvento::test::processCpuSeconds;
using kalvento::test::SimProcess;
using kalvento::test::SlaveClient;

namespace {

double idleCpuPercent(const QStringList &arguments, bool openPort, const QByteArray &send)
{
    SimProcess sim;
    if (!sim.start(arguments))
        return -1;
    SlaveClient client;
    if (openPort) {
        client.open(sim.slavePath(), {9600, 1, false});
        client.write(send);
        sim.waitForOpened();
    }
    const double before = processCpuSeconds(sim.processId());
    QThread::msleep(3000);
    const double after = processCpuSeconds(sim.processId());
    return (after - before) / 3.0 * 100.0;
}

// The bytes the simulator sends for n generated lines of a luxa-radio.
qsizetype radioBytes(int lines)
{
    qsizetype total = 0;
    for (const QByteArray &line : kalvento::sim::generatedReadings(*kalvento::sim::behaviourFor("luxa-radio"), lines, 1))
        total += line.size() + 2;
    return total;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::printf("kalvento-sim benchmark\n");

    std::printf("CPU waiting for the program to open the port: %.2f %%\n",
                idleCpuPercent({"fx-120"}, false, {}));
    std::printf("CPU with the port open, waiting for \"T4\":     %.2f %%\n",
                idleCpuPercent({"tembo-st"}, true, {}));

    {
        const int lines = 20000;
        SimProcess sim;
        sim.start({"luxa-radio", "--lines", QString::number(lines), "--pause", "0"});
        SlaveClient client;
        client.open(sim.slavePath(), {1200, 1, false});
        QElapsedTimer clock;
        clock.start();
        const QByteArray first = client.read(1, 5000);
        const qint64 firstByteMs = clock.elapsed();
        const qsizetype expected = radioBytes(lines);
        const QByteArray rest = client.read(expected - 1, 60000);
        const double seconds = double(clock.elapsed()) / 1000.0;
        std::printf("open to first byte, --pause 0:               %lld ms\n", (long long)firstByteMs);
        std::printf("unpaced, %d lines (%lld bytes):           %.0f kB/s\n", lines,
                    (long long)(first.size() + rest.size()), double(first.size() + rest.size()) / seconds / 1000.0);
    }

    {
        // 9600 baud, 8N1: 960 bytes a second.
        const qsizetype bytes = radioBytes(120);
        SimProcess sim;
        sim.start({"luxa-radio", "--lines", "120", "--pace", "--pause", "0"});
        SlaveClient client;
        client.open(sim.slavePath(), {9600, 1, false});
        client.read(1, 5000);
        QElapsedTimer clock;
        clock.start();
        client.read(bytes - 1, 20000);
        const double expected = double(bytes - 1) / 960.0;
        std::printf("--pace at 9600 baud, %lld bytes:              %.3f s (line: %.3f s, %.1f %%)\n", (long long)bytes,
                    double(clock.elapsed()) / 1000.0, expected, double(clock.elapsed()) / 1000.0 / expected * 100.0);
    }
    return 0;
}
