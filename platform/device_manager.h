#pragma once
// The system's own place to see the serial devices and change their COM numbers.

namespace kalvento {

// Opens the device manager; false where the system has none to open (the program
// then shows its own list of devices and their COM numbers).
bool openDeviceManager();

} // namespace kalvento
