#pragma once
// "Was Escape pressed?": the window system's key state where it tells it (X11),
// so a press counts whichever window has the focus, together with an
// application-wide key filter. The filter catches a press in any window of the
// program, also one shorter than a poll's pass, and notes it until it is polled.
// Where the system keeps its key state to itself (Wayland, offscreen) the filter
// alone answers.

#include <chrono>
#include <functional>
#include <optional>

namespace kalvento {

class EscapeKey {
public:
    // Installs the filter on the running application; a second call does nothing.
    static void install();
    // True when Escape is down now (as far as the system tells, see systemEscapeDown)
    // or was pressed in a window of the program since the last poll; the press is
    // consumed. The filter sees only key events that were already delivered:
    // whoever waits on the system's queue (a delay) services events before polling.
    static bool poll();
    // Forgets a press that was not polled yet, and a "down" the system gave before.
    static void clear();
    // As poll(), without asking the system: only a press delivered as an event.
    // Costs no clock read, for the passes of a fast loop between event services.
    static bool pollDelivered();
};

// The Escape key's state from the window system, whichever window has the focus:
// down or not, nothing where the platform does not tell. The receive loop asks on
// every pass; the system itself is asked at most 20 times a second and the last
// answer stands in between, so a fast loop costs the display server nothing.
std::optional<bool> systemEscapeDown();

// How long a wait may sleep before the key state is worth reading again: the
// rate limit where the system tells the state (a press in another program's
// window sends this program no event, so only asking finds it), nothing where
// every press that counts arrives as an event.
std::optional<std::chrono::milliseconds> systemEscapeInterval();

// The rate limit of systemEscapeDown: asks its source at most once per interval,
// giving the last answer in between.
class ThrottledKeyState {
public:
    using Clock = std::chrono::steady_clock;
    using Query = std::function<std::optional<bool>()>;

    ThrottledKeyState(Query query, Clock::duration interval);
    std::optional<bool> read(Clock::time_point now);
    // A "down" given before does not count any more; the next query comes when
    // it is due, not earlier.
    void forget();

private:
    Query m_query;
    Clock::duration m_interval;
    std::optional<Clock::time_point> m_askedAt;
    std::optional<bool> m_answer;
};

} // namespace kalvento
