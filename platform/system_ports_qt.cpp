#include "platform/system_ports.h"

#include <QSerialPortInfo>

namespace kalvento {

QList<SerialDeviceInfo> systemSerialPorts()
{
    QList<SerialDeviceInfo> devices;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports) {
        SerialDeviceInfo info;
        info.systemLocation = resolvedDevice(port.systemLocation());
        info.description = port.description();
        info.manufacturer = port.manufacturer();
        info.serialNumber = port.serialNumber();
        if (port.hasVendorIdentifier())
            info.vendorId = port.vendorIdentifier();
        if (port.hasProductIdentifier())
            info.productId = port.productIdentifier();
        devices.append(info);
    }
    return devices;
}

} // namespace kalvento
