// Escape from Windows' own key state: GetAsyncKeyState answers for the whole
// desktop, whichever window has the focus.
#include "platform/system_escape.h"

#include <windows.h>

namespace kalvento {

std::optional<bool> queryEscapeDown()
{
    // The high bit: down now. (The low bit, "pressed since some earlier question",
    // may be left from a press long before a transfer began; a short press in one
    // of our windows is caught by the key filter anyway.)
    return (GetAsyncKeyState(VK_ESCAPE) & 0x8000) != 0;
}

bool systemTellsKeyState() { return true; }

} // namespace kalvento
