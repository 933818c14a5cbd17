// Receive throughput of the serial control through a pseudo-terminal, the way the
// receiver reads: CommEvent, then Input, one character per call. A second thread
// plays the instrument and writes as fast as the pty takes it. Then the CPU time
// an idle event loop costs once the device has vanished.

#include "platform/serial_port.h"
#include "tests/support/pty_pair.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <ctime>

using namespace kalvento;

namespace {

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Megabytes per second for total bytes; servicing events once per pass when asked.
double receiveRate(qsizetype total, bool serviceEvents)
{
    test::PtyPair pty;
    SerialPortControl control{QString()};
    control.setDevicePath(pty.slavePath());
    control.setSettings(QStringLiteral("38400,n,8,1"));
    control.setPortOpen(true);

    QByteArray block(4096, 'x');
    for (int i = 0; i < block.size(); ++i)
        block[i] = char("0123456789.um\r\n"[i % 15]);
    QThread *instrument = QThread::create([&] {
        for (qsizetype sent = 0; sent < total; sent += block.size())
            pty.write(block.left(int(std::min<qsizetype>(block.size(), total - sent))), 30000);
    });

    QElapsedTimer clock;
    clock.start();
    instrument->start();
    qsizetype received = 0;
    while (received < total && clock.elapsed() < 60000) {
        if (serviceEvents)
            QCoreApplication::processEvents();
        if (control.commEvent() != comm_event::Receive)
            continue;
        received += control.input().size();
    }
    const double seconds = double(clock.nsecsElapsed()) / 1e9;
    instrument->wait();
    delete instrument;
    if (received != total)
        std::printf("  (only %lld of %lld bytes arrived)\n", qint64(received), qint64(total));
    return double(received) / 1e6 / seconds;
}

double idleCpuAfterUnplug(int ms)
{
    test::PtyPair pty;
    SerialPortControl control{QString()};
    control.setDevicePath(pty.slavePath());
    control.setPortOpen(true);
    pty.closeMaster();
    const double before = cpuSeconds();
    bool done = false;
    QTimer::singleShot(ms, [&] { done = true; });
    while (!done)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return (cpuSeconds() - before) * 1000.0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qsizetype total = 32 * 1024 * 1024;
    double best = 0, bestWithEvents = 0;
    for (int run = 0; run < 3; ++run) {
        best = std::max(best, receiveRate(total, false));
        bestWithEvents = std::max(bestWithEvents, receiveRate(total / 4, true));
    }
    std::printf("receive through a pty, one input() per byte:        %6.1f MB/s\n", best);
    std::printf("the same with one event service per byte:           %6.1f MB/s\n", bestWithEvents);
    std::printf("CPU time of 1 s idle event loop after an unplug:    %6.1f ms\n", idleCpuAfterUnplug(1000));
    return 0;
}
