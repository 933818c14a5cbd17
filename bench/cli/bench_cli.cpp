// What kalvento-cli costs on a headless machine: CPU while it waits for an
// instrument that has not started yet, the time a full-speed transfer takes from
// the first line to the written document, and what the live count on a terminal
// adds per line.

#include "cli/console_view.h"
#include "tests/cli/cli_process.h"
#include "tests/support/sim_process.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using kalvento::cli::ConsoleView;
using kalvento::test::CliProcess;
using kalvento::test::SimProcess;

namespace {

// CPU per cent of the tool over 3 s while the instrument sends nothing.
double waitingCpuPercent(const QString &id, const QStringList &simArguments)
{
    SimProcess sim;
    if (!sim.start(QStringList{id} + simArguments))
        return -1;
    CliProcess cli;
    if (!cli.start({"transfer", id, "--device", sim.slavePath()}) || !sim.waitForOpened())
        return -1;
    QThread::msleep(500);
    const double before = kalvento::test::processCpuSeconds(cli.pid());
    QThread::msleep(3000);
    const double after = kalvento::test::processCpuSeconds(cli.pid());
    cli.sendSignal(SIGTERM);
    cli.finish(10000);
    return (after - before) / 3.0 * 100.0;
}

// Milliseconds from the instrument's first line to the tool's exit, unpaced.
double fullSpeedTransferMs(int lines)
{
    SimProcess sim;
    if (!sim.start({"tembo-st", "--lines", QString::number(lines), "--end", "--pause", "200"}))
        return -1;
    CliProcess cli;
    if (!cli.start({"transfer", "tembo-st", "--device", sim.slavePath()}) || !sim.waitForEvent("command T4"))
        return -1;
    QElapsedTimer clock;
    clock.start();
    if (!cli.finish(60000) || cli.exitCode() != 0)
        return -1;
    return double(clock.nsecsElapsed()) / 1e6 - 200.0;
}

// Nanoseconds per appended line in the console view with a terminal status line.
double appendNsPerLine()
{
    qint64 bytes = 0;
    ConsoleView view([&bytes](const QByteArray &b) { bytes += b.size(); }, true, [] { return false; });
    view.setPrompt(QStringLiteral("Daten-Transfer vom Gerät läuft!"));
    view.setPromptVisible(true);
    const int n = 1000000;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < n; ++i) {
        view.appendLine("  12      41.4 um");
        if (i % 64 == 0)
            view.serviceEvents();
    }
    return double(clock.nsecsElapsed()) / n;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    std::printf("kalvento-cli benchmark\n");
    std::printf("  CPU while tembo-fn waits for data:        %6.1f %%\n",
                waitingCpuPercent("tembo-fn", {"--pause", "60000"}));
    std::printf("  CPU while luxa-cable requests unanswered: %6.1f %%\n",
                waitingCpuPercent("luxa-cable", {"--answer-after", "1000"}));
    // 90 lines: below the progress maximum of 100, where the receiver discards what waits
    std::printf("  tembo-st, 90 lines at full speed:         %6.0f ms\n", fullSpeedTransferMs(90));
    std::printf("  console view, per line with live count:   %6.0f ns\n", appendNsPerLine());
    return 0;
}
