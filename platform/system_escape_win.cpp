// Escape from Windows' own key state: GetAsyncKeyState answers for the whole
// desktop, whichever window has the focus. A press in another program's window
// sends this program no event, so a timer asks 20 times a second and turns a key
// going down into a press; the timer wakes a wait like any event.
#include "platform/system_escape.h"

#include <QCoreApplication>
#include <QTimer>

#include <windows.h>

namespace kalvento {

namespace {

bool escapeDown()
{
    // The high bit: down now. (The low bit, "pressed since some earlier question",
    // may be left from a press long before the program asked.)
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

} // namespace

bool listenForSystemEscape(void (*onPress)())
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    auto *timer = new QTimer(app);
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, app, [onPress, wasDown = escapeDown()]() mutable {
        const bool down = escapeDown();
        if (down && !wasDown)
            onPress();
        wasDown = down;
    });
    timer->start();
    return true;
}

} // namespace kalvento
