#pragma once
// The Escape key's state as the window system keeps it, whichever window has the
// focus: one file per window system, the build picks the one of the platform.

#include <optional>

namespace kalvento {

// Down or not; nothing where the system does not tell (no such display, no key map).
std::optional<bool> queryEscapeDown();

// Whether the system tells the state at all in this program (a press in another
// program's window is only found by asking).
bool systemTellsKeyState();

} // namespace kalvento
