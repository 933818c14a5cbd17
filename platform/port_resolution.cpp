#include "platform/port_resolution.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSerialPortInfo>
#include <QSet>

#include <algorithm>

namespace kalvento {

namespace {

QString linkPath(int comNumber, const QString &programFolder)
{
    return QDir(programFolder).filePath(QStringLiteral("ports/COM%1").arg(comNumber));
}

// A link counts even when its target is gone: the user meant that port, and
// opening it then names the missing target.
bool linkPresent(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() || info.exists();
}

// The device a path finally names; for a missing device the cleaned path itself.
QString resolved(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

// COM numbers named by the ports/ links, ascending.
QList<int> linkedNumbers(const QString &programFolder)
{
    static const QRegularExpression name(QStringLiteral("^COM([1-9][0-9]{0,4})$"));
    QList<int> numbers;
    const QDir ports(QDir(programFolder).filePath(QStringLiteral("ports")));
    const auto entries = ports.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const auto match = name.match(entry);
        if (match.hasMatch())
            numbers.append(match.captured(1).toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

} // namespace

QString portDevice(int comNumber, const QString &programFolder,
                   const std::function<bool(const QString &)> &deviceExists)
{
    if (comNumber <= 0)
        return QString();
#ifdef Q_OS_WIN
    Q_UNUSED(programFolder);
    Q_UNUSED(deviceExists);
    return QStringLiteral("COM%1").arg(comNumber);
#else
    const QString link = linkPath(comNumber, programFolder);
    if (linkPresent(link))
        return link;
    const QString usb = QStringLiteral("/dev/ttyUSB%1").arg(comNumber - 1);
    if (deviceExists(usb))
        return usb;
    return QStringLiteral("/dev/ttyS%1").arg(comNumber - 1);
#endif
}

QString portDevice(int comNumber, const QString &programFolder)
{
    return portDevice(comNumber, programFolder,
                      [](const QString &path) { return QFileInfo::exists(path); });
}

int comNumberOf(const QString &device, const QString &programFolder)
{
#ifdef Q_OS_WIN
    static const QRegularExpression name(QStringLiteral("^COM([1-9][0-9]*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = name.match(device);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
#else
    const QString target = resolved(device);
    QList<int> candidates = linkedNumbers(programFolder);
    static const QRegularExpression systemName(QStringLiteral("/tty(?:USB|S)([0-9]{1,4})$"));
    const auto match = systemName.match(target);
    if (match.hasMatch())
        candidates.append(match.captured(1).toInt() + 1);
    std::sort(candidates.begin(), candidates.end());
    for (int n : std::as_const(candidates)) {
        if (resolved(portDevice(n, programFolder)) == target)
            return n;
    }
    return 0;
#endif
}

QList<SerialDeviceInfo> serialDevices(const QString &programFolder)
{
    QList<SerialDeviceInfo> devices;
    QSet<QString> listed;
    const auto ports = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &port : ports) {
        SerialDeviceInfo info;
        info.systemLocation = resolved(port.systemLocation());
        if (listed.contains(info.systemLocation))
            continue;
        info.description = port.description();
        info.manufacturer = port.manufacturer();
        info.serialNumber = port.serialNumber();
        if (port.hasVendorIdentifier())
            info.vendorId = port.vendorIdentifier();
        if (port.hasProductIdentifier())
            info.productId = port.productIdentifier();
        info.comNumber = comNumberOf(info.systemLocation, programFolder);
        listed.insert(info.systemLocation);
        devices.append(info);
    }
#ifndef Q_OS_WIN
    // The system's list leaves out ptys; a linked device that is present counts.
    const auto numbers = linkedNumbers(programFolder);
    for (int n : numbers) {
        const QFileInfo link(linkPath(n, programFolder));
        if (!link.exists())
            continue;
        const QString target = resolved(link.filePath());
        if (listed.contains(target))
            continue;
        SerialDeviceInfo info;
        info.systemLocation = target;
        if (target.startsWith(QLatin1String("/dev/pts/")))
            info.description = QStringLiteral("Pseudo-Terminal");
        info.comNumber = comNumberOf(target, programFolder);
        listed.insert(target);
        devices.append(info);
    }
#endif
    // Reachable devices first, by COM number; the rest by name.
    std::sort(devices.begin(), devices.end(), [](const SerialDeviceInfo &a, const SerialDeviceInfo &b) {
        const bool aReachable = a.comNumber > 0, bReachable = b.comNumber > 0;
        if (aReachable != bReachable)
            return aReachable;
        if (a.comNumber != b.comNumber)
            return a.comNumber < b.comNumber;
        return a.systemLocation < b.systemLocation;
    });
    return devices;
}

} // namespace kalvento
