// The main window's figures: start-up to the first drawn window, the cost of one
// pass of the receive loop through the window (Escape poll and event service),
// lines received into the window from a port that never waits, a million entries
// appended to stat1 and shown, and the processor time a delay of 500 ms takes.

#include "ui/file_dialog.h"
#include "app/main_window.h"
#include "ui/message_box.h"
#include "instruments/receiver.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <ctime>

using namespace kalvento;

namespace {

// A port whose every byte has already arrived: one character per read.
class MemoryComm : public CommControl {
public:
    explicit MemoryComm(QByteArray data) : m_data(std::move(data)) {}
    void setCommPort(int) override {}
    int commPort() const override { return 1; }
    bool portOpen() const override { return true; }
    void setPortOpen(bool) override {}
    void setSettings(const QString &) override {}
    QString settings() const override { return QStringLiteral("9600,n,8,1"); }
    void setRTSEnable(bool) override {}
    void setDTREnable(bool) override {}
    void setHandshaking(int) override {}
    int handshaking() const override { return 0; }
    void setInputMode(int) override {}
    QByteArray input() override { return m_pos < m_data.size() ? m_data.mid(m_pos++, 1) : QByteArray(); }
    void output(const QByteArray &) override {}
    void setInBufferCount(int) override {}
    void setOutBufferCount(int) override {}
    int commEvent() override { return m_pos < m_data.size() ? comm_event::Receive : 0; }

private:
    QByteArray m_data;
    qsizetype m_pos = 0;
};

double cpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + t.tv_nsec / 1e9;
}

QString makeProgramFolder(const QTemporaryDir &dir)
{
    const QString folder = dir.filePath(QStringLiteral("KALVENTO"));
    QDir().mkpath(folder + QStringLiteral("/HTML_Help"));
    QDir().mkpath(folder + QStringLiteral("/mes"));
    QFile port(folder + QStringLiteral("/Port.txt"));
    if (port.open(QIODevice::WriteOnly))
        port.write(" 1\r\n");
    return folder;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    setMessageSink([](const ShownMessage &m) { std::fprintf(stderr, "message: %s\n", qPrintable(m.text)); });
    MainWindow::setProcessEnd([] {});
    QTemporaryDir dir;
    const QString folder = makeProgramFolder(dir);

    std::printf("main window (%s)\n", qPrintable(QGuiApplication::platformName()));

    // start-up: from nothing to the window drawn with its caption
    QElapsedTimer clock;
    clock.start();
    auto window = std::make_unique<MainWindow>(folder, std::make_unique<MemoryComm>(QByteArray()));
    window->startUp();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    std::printf("  start-up to the drawn window        %8.1f ms\n", clock.nsecsElapsed() / 1e6);

    // one pass of the receive loop's own calls, with nothing to do
    const int passes = 200000;
    clock.restart();
    for (int i = 0; i < passes; ++i) {
        window->escapePressed();
        window->serviceEvents();
    }
    const double passUs = clock.nsecsElapsed() / 1e3 / passes;
    std::printf("  Escape poll + event service         %8.2f us a pass (%.0f characters/s at most)\n", passUs,
                1e6 / passUs);

    // lines received into the window: 1 MB of 20-byte lines, one character per read
    QByteArray data;
    const QByteArray line = "  12.5 um  Nr 00001\r\n"; // 21 bytes with the terminator
    while (data.size() < 1000000)
        data += line;
    data += "End\r\n";
    window = std::make_unique<MainWindow>(folder, std::make_unique<MemoryComm>(data));
    window->startUp();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return 1;
    window->shared().LineEnd = "\r\n";
    window->shared().LineEndLen = 2;
    window->setProgressMaximum(300);
    window->setListVisible(false);
    clock.restart();
    ReceiveRecords(window->MSComm1(), *window, window->shared());
    const double receiveS = clock.nsecsElapsed() / 1e9;
    std::printf("  received into stat1                 %8.2f MB/s (%lld lines in %.2f s)\n",
                data.size() / receiveS / 1e6, static_cast<long long>(window->dataList().count()), receiveS);

    // a million entries appended one by one while hidden, then shown at the end
    window->clearList();
    clock.restart();
    for (int i = 0; i < 1000000; ++i)
        window->appendLine(line.left(19));
    const double appendMs = clock.nsecsElapsed() / 1e6;
    clock.restart();
    window->setListVisible(true);
    auto *list = window->findChild<QListView *>(QStringLiteral("stat1"));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    list->repaint();
    std::printf("  1,000,000 entries appended          %8.1f ms, shown at the end in %.1f ms\n", appendMs,
                clock.nsecsElapsed() / 1e6);

    // delay: the wait is whole, the processor idles
    const double cpuBefore = cpuSeconds();
    clock.restart();
    window->delay(500);
    std::printf("  delay(500)                          %8.1f ms, %.1f ms of processor time\n",
                clock.nsecsElapsed() / 1e6, (cpuSeconds() - cpuBefore) * 1e3);
    return 0;
}
