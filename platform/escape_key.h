#pragma once
// "Was Escape pressed?": on X11 every press of Escape on the whole display,
// whichever program's window has the focus, heard as it happens (XInput2 raw key
// events on the root window, which wake the program only when a key is pressed);
// besides, an application-wide key filter for the presses delivered to the
// program's own windows. Where the system tells no other program's keys
// (Wayland, offscreen) the filter alone answers. A press counts until it is
// polled, however short it was.

namespace kalvento {

class EscapeKey {
public:
    // Installs the filter on the running application and, on X11, starts
    // listening on the display; a second call does nothing.
    static void install();
    // True when Escape was pressed since the last poll; the press is consumed.
    // Presses are noted as events are serviced: whoever waits on the system's
    // queue (a delay) services events before polling.
    static bool poll();
    // Forgets a press that was not polled yet.
    static void clear();
    // Whether presses in other programs' windows are heard (X11 with XInput2).
    static bool hearsOtherWindows();
};

} // namespace kalvento
