#pragma once
// "Was Escape pressed?": an application-wide key filter stands in for the
// system's key state. A press in any window of the program counts, whichever
// widget has the focus, and stays noted until it is polled.

namespace kalvento {

class EscapeKey {
public:
    // Installs the filter on the running application; a second call does nothing.
    static void install();
    // True when Escape was pressed since the last poll; the press is consumed.
    // Sees only key events that were already delivered: whoever waits on the
    // system's queue (a delay) services events before polling.
    static bool poll();
    // Forgets a press that was not polled yet.
    static void clear();
};

} // namespace kalvento
