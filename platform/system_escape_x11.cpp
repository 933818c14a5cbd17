// On X11 the display reports every press as a raw key event.
#include "platform/system_escape.h"
#include "platform/x11_escape.h"

namespace kalvento {

bool listenForSystemEscape(void (*onPress)()) { return listenForEscapeOnX11Display(onPress); }

} // namespace kalvento
