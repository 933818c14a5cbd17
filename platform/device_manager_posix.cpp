#include "platform/device_manager.h"

namespace kalvento {

// No desktop has a common device manager; the COM numbers are the program's own links.
bool openDeviceManager() { return false; }

} // namespace kalvento
