#pragma once
// Escape heard on the whole X display: XInput2 raw key events on the root window
// report every key press whichever client has the focus. They come on the X
// connection Qt watches already, so a press wakes the event loop and nothing
// else does; onPress runs as the events are serviced.

namespace kalvento {

// Starts listening when the program runs on X11 and the server has XInput2 (2.0
// or later); false, and nothing done, otherwise.
bool listenForEscapeOnX11Display(void (*onPress)());

} // namespace kalvento
