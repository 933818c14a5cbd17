// The COM ports Windows has: the devices of the class "Ports" (their friendly
// name, maker and USB ids from the device manager's records), then any further
// port the system's serial map (HARDWARE\DEVICEMAP\SERIALCOMM) names, which also
// holds ports without a device record (virtual ports, Wine's).
#include "platform/system_ports.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <vector>

#include <windows.h>
#include <setupapi.h>

namespace kalvento {

namespace {

// {4D36E978-E325-11CE-BFC1-08002BE10318}: the device class "Ports (COM & LPT)".
constexpr GUID PortsClass = {0x4d36e978, 0xe325, 0x11ce, {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

QString registryText(HKEY key, const wchar_t *name)
{
    DWORD type = 0;
    DWORD size = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ || size == 0)
        return QString();
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(text.data()), &size) != ERROR_SUCCESS)
        return QString();
    return QString::fromWCharArray(text.data());
}

QString deviceProperty(HDEVINFO set, SP_DEVINFO_DATA &device, DWORD property)
{
    DWORD type = 0;
    DWORD size = 0;
    SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, nullptr, 0, &size);
    if (size == 0)
        return QString();
    std::vector<wchar_t> text(size / sizeof(wchar_t) + 1, L'\0');
    if (!SetupDiGetDeviceRegistryPropertyW(set, &device, property, &type, reinterpret_cast<BYTE *>(text.data()), size,
                                           nullptr))
        return QString();
    return QString::fromWCharArray(text.data()); // a multi-string gives its first entry
}

QString deviceInstanceId(HDEVINFO set, SP_DEVINFO_DATA &device)
{
    DWORD size = 0;
    SetupDiGetDeviceInstanceIdW(set, &device, nullptr, 0, &size);
    if (size == 0)
        return QString();
    std::vector<wchar_t> text(size + 1, L'\0');
    if (!SetupDiGetDeviceInstanceIdW(set, &device, text.data(), size, nullptr))
        return QString();
    return QString::fromWCharArray(text.data());
}

bool isComName(const QString &name)
{
    static const QRegularExpression com(QStringLiteral("^COM[1-9][0-9]*$"), QRegularExpression::CaseInsensitiveOption);
    return com.match(name).hasMatch();
}

void addDeviceRecords(QList<SerialDeviceInfo> &devices)
{
    const HDEVINFO set = SetupDiGetClassDevsW(&PortsClass, nullptr, nullptr, DIGCF_PRESENT);
    if (set == INVALID_HANDLE_VALUE)
        return;
    static const QRegularExpression usbIds(QStringLiteral("VID_([0-9A-F]{4})&PID_([0-9A-F]{4})"),
                                           QRegularExpression::CaseInsensitiveOption);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD i = 0; SetupDiEnumDeviceInfo(set, i, &device); ++i) {
        const HKEY key = SetupDiOpenDevRegKey(set, &device, DICS_FLAG_GLOBAL, 0, DIREG_DEV, KEY_READ);
        if (key == INVALID_HANDLE_VALUE)
            continue;
        const QString portName = registryText(key, L"PortName");
        RegCloseKey(key);
        if (!isComName(portName)) // a printer port (LPT) of the same class
            continue;
        SerialDeviceInfo info;
        info.systemLocation = portName.toUpper();
        info.description = deviceProperty(set, device, SPDRP_FRIENDLYNAME);
        if (info.description.isEmpty())
            info.description = deviceProperty(set, device, SPDRP_DEVICEDESC);
        info.manufacturer = deviceProperty(set, device, SPDRP_MFG);
        const QString instance = deviceInstanceId(set, device);
        const auto ids = usbIds.match(deviceProperty(set, device, SPDRP_HARDWAREID));
        if (ids.hasMatch()) {
            info.vendorId = quint16(ids.captured(1).toUShort(nullptr, 16));
            info.productId = quint16(ids.captured(2).toUShort(nullptr, 16));
            // A USB device's own serial number ends its instance id; Windows makes
            // one up (with '&' in it) for a device that has none.
            const QString last = instance.section(QLatin1Char('\\'), -1);
            if (instance.startsWith(QLatin1String("USB\\"), Qt::CaseInsensitive) && !last.contains(QLatin1Char('&')))
                info.serialNumber = last;
        }
        devices.append(info);
    }
    SetupDiDestroyDeviceInfoList(set);
}

void addSerialMap(QList<SerialDeviceInfo> &devices)
{
    HKEY map = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &map) != ERROR_SUCCESS)
        return;
    QSet<QString> listed;
    for (const SerialDeviceInfo &info : std::as_const(devices))
        listed.insert(info.systemLocation);
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameSize = DWORD(std::size(name));
        wchar_t value[256] = {};
        DWORD valueSize = sizeof value - sizeof(wchar_t);
        DWORD type = 0;
        const LONG result = RegEnumValueW(map, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE *>(value),
                                          &valueSize);
        if (result == ERROR_NO_MORE_ITEMS)
            break;
        if (result != ERROR_SUCCESS || type != REG_SZ)
            continue;
        const QString port = QString::fromWCharArray(value).toUpper();
        if (!isComName(port) || listed.contains(port))
            continue;
        SerialDeviceInfo info;
        info.systemLocation = port;
        info.description = QString::fromWCharArray(name, int(nameSize)); // the driver's device, e.g. \Device\Serial0
        listed.insert(port);
        devices.append(info);
    }
    RegCloseKey(map);
}

} // namespace

QList<SerialDeviceInfo> systemSerialPorts()
{
    QList<SerialDeviceInfo> devices;
    addDeviceRecords(devices);
    addSerialMap(devices);
    return devices;
}

} // namespace kalvento
