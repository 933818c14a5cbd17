#include "app/termination_signals.h"

namespace kalvento {

// Windows ends a session with messages to the window, which Qt hands to the main
// window as the session manager's requests and as close events: there are no
// termination signals to turn into a close.
void closeOnTerminationSignals(QWidget &) {}

// A write past a limit fails with its reason; no signal ends the program.
void surviveFileSizeLimit() {}

} // namespace kalvento
