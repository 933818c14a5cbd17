#include "app/termination_signals.h"

namespace kalvento {

// Windows ends a session with messages to the window, which Qt hands to the main
// window as the session manager's requests and as close events: there are no
// termination signals to turn into a close.
void closeOnTerminationSignals(QWidget &) {}

} // namespace kalvento
