#pragma once
// COM port numbers to devices, and the serial devices this machine has.
//
// On Windows COM n is the device "COMn". Elsewhere COM n is, in this order:
//   1. the link "ports/COMn", when it exists (ln -s /dev/ttyUSB0 ports/COM3 makes
//      the first USB adapter COM3), looked up in settingsFolders(): the program's
//      folder, or for an installed program the user's data folder first,
//   2. /dev/ttyUSB{n-1}, when it exists,
//   3. /dev/ttyS{n-1}.
// Numbers of 0 and below reach no device.

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace kalvento {

QString portDevice(int comNumber, const QString &programFolder);

// The device a path finally names (links resolved); for a missing device the
// cleaned absolute path itself.
QString resolvedDevice(const QString &path);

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
    int comNumber = 0;     // the lowest COM number reaching it; 0 when none does
    QList<int> comNumbers; // every COM number reaching it, ascending
};

// The serial devices present, plus the devices named under /dev/serial/by-id/ and
// those the ports/ links point at (ptys, which the system's list leaves out): those a COM number reaches first, by that
// number, then the others by device name.
QList<SerialDeviceInfo> serialDevices(const QString &programFolder);

// The lowest COM number that portDevice() maps to device (links resolved on both
// sides), 0 when none does.
int comNumberOf(const QString &device, const QString &programFolder);
// Every COM number that reaches device, ascending.
QList<int> comNumbersOf(const QString &device, const QString &programFolder);

// The COM numbers a user may give a device.
constexpr int firstAssignableComNumber = 1;
constexpr int lastAssignableComNumber = 16;

// The name of device that stays the same across plugging in again: its link under
// byIdFolder (/dev/serial/by-id) when one reaches it, otherwise device itself.
QString stableDeviceName(const QString &device, const QString &byIdFolder = QStringLiteral("/dev/serial/by-id"));

struct ComAssignment {
    QString link;   // the link made, ".../ports/COMn"
    QString target; // where it points
};

// Gives device the COM number comNumber: the link "ports/COMn" in
// settingsFolderToWrite() comes to point at stableDeviceName(device), replacing a
// link of that number; other links of that folder that reached the same device go,
// so the device keeps one number of the user's choice. The German reason when
// nothing was changed.
std::optional<QString> assignComNumber(int comNumber, const QString &device, const QString &programFolder,
                                       ComAssignment *made = nullptr,
                                       const QString &byIdFolder = QStringLiteral("/dev/serial/by-id"));

} // namespace kalvento
