#pragma once
// COM port numbers to devices, and the serial devices this machine has.
//
// On Windows COM n is the device "COMn". Elsewhere COM n is, in this order:
//   1. the link "ports/COMn" in the program's folder, when it exists
//      (ln -s /dev/ttyUSB0 ports/COM3 makes the first USB adapter COM3),
//   2. /dev/ttyUSB{n-1}, when it exists,
//   3. /dev/ttyS{n-1}.
// Numbers of 0 and below reach no device.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kalvento {

QString portDevice(int comNumber, const QString &programFolder);

// The same, asking deviceExists instead of the file system whether /dev/ttyUSB{n-1}
// is there (the ports/ link is always looked up on disk).
QString portDevice(int comNumber, const QString &programFolder,
                   const std::function<bool(const QString &)> &deviceExists);

struct SerialDeviceInfo {
    QString systemLocation; // the device itself, links resolved
    QString description;
    QString manufacturer;
    QString serialNumber;
    std::optional<quint16> vendorId;
    std::optional<quint16> productId;
    int comNumber = 0; // the lowest COM number reaching it; 0 when none does
};

// The serial devices present, plus the devices the ports/ links point at (ptys,
// which the system's list leaves out): those a COM number reaches first, by that
// number, then the others by device name.
QList<SerialDeviceInfo> serialDevices(const QString &programFolder);

// The lowest COM number that portDevice() maps to device (links resolved on both
// sides), 0 when none does.
int comNumberOf(const QString &device, const QString &programFolder);

} // namespace kalvento
