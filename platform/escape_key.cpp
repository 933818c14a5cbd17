#include "platform/escape_key.h"

namespace kalvento {

void EscapeKey::install() {}
bool EscapeKey::poll() { return false; }

} // namespace kalvento
