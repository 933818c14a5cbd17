#include "core/waits.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <thread>

namespace kalvento {

namespace {
using Clock = std::chrono::steady_clock;
Clock::time_point lastService;
constexpr auto kServiceInterval = std::chrono::milliseconds(1);
} // namespace

void delay(double ms)
{
    if (!(ms > 0))
        return;
    const auto end = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double, std::milli>(ms));
    // sleep_until may wake early on a signal; the loop makes the wait whole
    while (std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_until(end);
}

void waitForEvents(int maxMs)
{
    lastService = Clock::now();
    if (maxMs <= 0) {
        QCoreApplication::processEvents();
        return;
    }
    // the timer's event ends the wait when nothing else comes
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(maxMs);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

bool serviceEventsOnce()
{
    const auto now = Clock::now();
    if (now - lastService < kServiceInterval)
        return false;
    lastService = now;
    QCoreApplication::processEvents();
    return true;
}

} // namespace kalvento
