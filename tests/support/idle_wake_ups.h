#pragma once
// How often an idle event loop wakes: a program that waits for nothing but its
// events should sleep through.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

namespace kalvento::test {

// Runs the event loop the way an idle window does, for ms milliseconds; returns
// how many times the wait returned.
inline int idleWakeUps(int ms)
{
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    QTimer::singleShot(ms, [&] { done = true; });
    int wakeUps = 0;
    while (!done && clock.elapsed() < 10 * ms) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        ++wakeUps;
    }
    return wakeUps;
}

} // namespace kalvento::test
