// The main window as a reader for the side-by-side benchmark: it opens the given
// device in place of a COM port and runs the TEMBO-SCAN FN transfer from its menu,
// as a user would. It ends when the transfer has ended ("End" or Escape).
//   bench_window_reader DEVICE

#include "app/main_window.h"
#include "app/message_box.h"
#include "platform/serial_port.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

using namespace kalvento;

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench_window_reader DEVICE\n");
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
    item->trigger(); // returns when the transfer has ended
    std::printf("%lld lines\n", static_cast<long long>(window.dataList().count()));
    std::fflush(stdout);
    std::_Exit(0); // the figures are taken; no tear-down to measure
}
