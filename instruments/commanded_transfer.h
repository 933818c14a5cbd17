#pragma once
// The opening and closing shared by the transfers the program drives with
// commands (TEMBO-SCAN ST, KVR-ST II, LUXA-SCAN by cable): 9600 baud, RTS and DTR
// low, CR LF lines, and CmdKesa1 sent just before the port closes.

#include "instruments/session.h"

namespace kalvento {

// CommPort, Clipboard1 hidden, the port opened, the line end, the transmit buffer
// emptied, the menus locked, the line settings, RTS and DTR dropped, text input.
void openForCommands(Session &s);

// The window restored, the menus unlocked, the receive buffer emptied, CmdKesa1
// sent, RTS and DTR dropped, the port closed.
TransferResult closeWithClosingCommand(Session &s);

} // namespace kalvento
