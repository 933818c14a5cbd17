#pragma once
// Escape pressed in any window of the desktop, whichever program has the focus:
// one file per window system, the build picks the one of the platform.

namespace kalvento {

// Starts listening; onPress runs on the program's thread as events are serviced,
// once for every press. False, and nothing done, where the system tells no other
// program's keys (Wayland, offscreen, an X server without XInput2).
bool listenForSystemEscape(void (*onPress)());

} // namespace kalvento
