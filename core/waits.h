#pragma once
// The two ways a transfer waits.

namespace kalvento {

// Returns when ms milliseconds have passed on a monotonic clock. Services no
// events: the thread sleeps instead of spinning. 0 or below returns at once.
void delay(double ms);

// Sleeps until the next event of the thread's event loop (a serial byte, a key
// press, a window event) or until maxMs have passed, and services what came.
void waitForEvents(int maxMs);

// Services pending events once, unless that was done less than a millisecond
// ago. A receive loop services events once per byte; on a fast line that would
// spend most of the time polling an empty queue, while a person cannot tell a
// millisecond's difference. Returns whether events were serviced.
bool serviceEventsOnce();

} // namespace kalvento
