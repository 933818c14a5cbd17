#pragma once
// A desktop session that ends without a session manager, and a terminal that
// closes, end the program with a signal. They take the way of the close box.

class QWidget;

namespace kalvento {

// From now on SIGTERM, SIGHUP and SIGINT close the window (once the thread
// services its events) instead of ending the process on the spot.
void closeOnTerminationSignals(QWidget &window);

// Past a file size limit a write fails with its reason instead of ending the
// program in the middle of a save (SIGXFSZ ignored, where the system has it).
void surviveFileSizeLimit();

} // namespace kalvento
