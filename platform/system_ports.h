#pragma once
// The serial ports the system itself lists (one file per platform).

#include "platform/port_resolution.h"

#include <QList>

namespace kalvento {

// systemLocation as the rest of the program names the device: the device path
// with links resolved (Linux), "COMn" (Windows). Description, maker, serial
// number and USB ids where the system knows them; the COM numbers are left empty.
QList<SerialDeviceInfo> systemSerialPorts();

} // namespace kalvento
