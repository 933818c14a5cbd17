#pragma once
// The two ways a transfer waits.

namespace kalvento {

// Returns when ms milliseconds have passed on a monotonic clock. Services no
// events: the thread sleeps instead of spinning. 0 or below returns at once.
// The next serviceEventsOnce() services events in any case, so that what came
// during the wait (a key press) is delivered first.
void delay(double ms);

// Sleeps until the next event of the thread's event loop (a serial byte, a key
// press, a window event) or until maxMs have passed, and services what came.
// A negative maxMs sets no limit: nothing but an event wakes the thread. Counts
// as a service for serviceEventsOnce().
void waitForEvents(int maxMs);

// Services pending events once, unless that was done less than a millisecond
// ago. A receive loop services events once per byte; on a fast line that would
// spend most of the time polling an empty queue, while a person cannot tell a
// millisecond's difference. Calls that come that fast read the clock only once
// in kServiceCallsPerClockRead. Returns whether events were serviced.
bool serviceEventsOnce();
constexpr int kServiceCallsPerClockRead = 64;

} // namespace kalvento
