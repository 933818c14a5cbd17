// The main window as a reader for the side-by-side benchmark: it opens the given
// device in place of a COM port and runs the TEMBO-SCAN FN transfer from its menu,
// as a user would. It ends when the transfer has ended ("End" or Escape).
//   bench_window_reader DEVICE [--event-gaps]

#include "app/main_window.h"
#include "ui/message_box.h"
#include "platform/serial_port.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace kalvento;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: bench_window_reader DEVICE [--event-gaps]\n");
        return 2;
    }
    setMessageSink([](const ShownMessage &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("KALVENTO"));
    QDir().mkpath(folder + QStringLiteral("/mes"));
    QFile port(folder + QStringLiteral("/Port.txt"));
    if (!port.open(QIODevice::WriteOnly) || port.write(" 1\r\n") != 4)
        return 1;
    port.close();

    auto comm = std::make_unique<SerialPortControl>(folder);
    comm->setDevicePath(QString::fromLocal8Bit(argv[1]));
    MainWindow window(folder, std::move(comm));
    MainWindow::setProcessEnd([] { std::_Exit(0); });
    window.startUp();
    auto *item = window.findChild<QAction *>(QStringLiteral("mnuTemboFN"));
    if (!item)
        return 1;
    // With --event-gaps: how long the window's events wait while lines come in. A
    // timer due every 5 ms notes the longest gap between two of its ticks during
    // which lines were received (not the waits before the first line or after the
    // last, which a transfer spends as it must).
    const bool gaps = argc > 2 && QByteArray(argv[2]) == "--event-gaps";
    QElapsedTimer sinceTick;
    qint64 longestGapMs = 0;
    qsizetype linesAtTick = 0;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qsizetype lines = window.dataList().count();
        const qint64 gap = sinceTick.restart();
        if (linesAtTick > 0 && lines > linesAtTick)
            longestGapMs = std::max(longestGapMs, gap);
        linesAtTick = lines;
    });
    if (gaps) {
        tick.start(5);
        sinceTick.start();
    }
    item->trigger(); // returns when the transfer has ended
    std::printf("%lld lines\n", static_cast<long long>(window.dataList().count()));
    if (gaps)
        std::printf("longest gap between events: %lld ms\n", static_cast<long long>(longestGapMs));
    std::fflush(stdout);
    std::_Exit(0); // the figures are taken; no tear-down to measure
}
