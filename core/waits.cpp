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
// Calls still to come before the clock is read again: set when calls come faster
// than the service interval, cleared by every wait.
int callsBeforeClockRead = 0;
bool serviceDue = true;

void noteServiced(Clock::time_point now)
{
    lastService = now;
    callsBeforeClockRead = 0;
    serviceDue = false;
}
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
    serviceDue = true;
}

void waitForEvents(int maxMs)
{
    if (maxMs == 0) {
        QCoreApplication::processEvents();
    } else if (maxMs < 0) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    } else {
        // the timer's event ends the wait when nothing else comes
        QTimer wake;
        wake.setSingleShot(true);
        wake.start(maxMs);
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // what ended the wait was serviced with it: the pass that follows need not look again
    noteServiced(Clock::now());
}

bool serviceEventsOnce()
{
    if (!serviceDue && callsBeforeClockRead > 0) {
        --callsBeforeClockRead;
        return false;
    }
    const auto now = Clock::now();
    if (!serviceDue && now - lastService < kServiceInterval) {
        callsBeforeClockRead = kServiceCallsPerClockRead - 1;
        return false;
    }
    noteServiced(now);
    QCoreApplication::processEvents();
    return true;
}

} // namespace kalvento
