#include "platform/port_resolution.h"

#include "core/program_folder.h"
#include "core/system_reason.h"
#include "platform/file_link.h"
#include "platform/system_ports.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kalvento {

namespace {

QString linkIn(const QString &folder, int comNumber)
{
    return QDir(folder).filePath(QStringLiteral("ports/COM%1").arg(comNumber));
}

// A link counts even when its target is gone: the user meant that port, and
// opening it then names the missing target.
bool linkPresent(const QString &path)
{
    const QFileInfo info(path);
    return info.isSymLink() || info.exists();
}

// The link "ports/COMn" that counts: the first present in the settings folders;
// empty when there is none.
[[maybe_unused]] QString linkPath(int comNumber, const QString &programFolder)
{
    const QStringList folders = settingsFolders(programFolder);
    for (const QString &folder : folders) {
        const QString link = linkIn(folder, comNumber);
        if (linkPresent(link))
            return link;
    }
    return QString();
}

QString resolved(const QString &path) { return resolvedDevice(path); }

// COM numbers named by "ports/COMn" entries of one folder, ascending.
QList<int> linkedNumbersIn(const QString &folder)
{
    static const QRegularExpression name(QStringLiteral("^COM([1-9][0-9]{0,4})$"));
    QList<int> numbers;
    const QDir ports(QDir(folder).filePath(QStringLiteral("ports")));
    const auto entries = ports.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        const auto match = name.match(entry);
        if (match.hasMatch())
            numbers.append(match.captured(1).toInt());
    }
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// COM numbers named by the ports/ links of all settings folders, ascending, once each.
[[maybe_unused]] QList<int> linkedNumbers(const QString &programFolder)
{
    QList<int> numbers;
    const QStringList folders = settingsFolders(programFolder);
    for (const QString &folder : folders)
        numbers += linkedNumbersIn(folder);
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    return numbers;
}

bool isCharacterDevice(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && S_ISCHR(st.st_mode);
}

} // namespace

QString resolvedDevice(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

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
    if (!link.isEmpty())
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

QList<int> comNumbersOf(const QString &device, const QString &programFolder)
{
#ifdef Q_OS_WIN
    Q_UNUSED(programFolder); // Windows names the device by its number
    static const QRegularExpression name(QStringLiteral("^COM([1-9][0-9]*)$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const auto match = name.match(device);
    return match.hasMatch() ? QList<int>{match.captured(1).toInt()} : QList<int>{};
#else
    const QString target = resolved(device);
    QList<int> candidates = linkedNumbers(programFolder);
    static const QRegularExpression systemName(QStringLiteral("/tty(?:USB|S)([0-9]{1,4})$"));
    const auto match = systemName.match(target);
    if (match.hasMatch())
        candidates.append(match.captured(1).toInt() + 1);
    std::sort(candidates.begin(), candidates.end());
    candidates.erase(std::unique(candidates.begin(), candidates.end()), candidates.end());
    QList<int> numbers;
    for (int n : std::as_const(candidates)) {
        if (resolved(portDevice(n, programFolder)) == target)
            numbers.append(n);
    }
    return numbers;
#endif
}

int comNumberOf(const QString &device, const QString &programFolder)
{
    const QList<int> numbers = comNumbersOf(device, programFolder);
    return numbers.isEmpty() ? 0 : numbers.constFirst();
}

QList<SerialDeviceInfo> serialDevices(const QString &programFolder)
{
    QList<SerialDeviceInfo> devices;
    QSet<QString> listed;
    const auto ports = systemSerialPorts();
    for (const SerialDeviceInfo &info : ports) {
        if (listed.contains(info.systemLocation))
            continue;
        listed.insert(info.systemLocation);
        devices.append(info);
    }
#ifndef Q_OS_WIN
    // The system's list leaves out ptys and devices it learnt of by other ways than
    // the kernel's; a device named by-id or reached by a link counts when present.
    QStringList others;
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    const auto byIdNames = byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : byIdNames)
        others << byId.filePath(name);
    const auto numbers = linkedNumbers(programFolder);
    for (int n : numbers)
        others << linkPath(n, programFolder);
    for (const QString &path : std::as_const(others)) {
        if (path.isEmpty() || !QFileInfo::exists(path))
            continue;
        const QString target = resolved(path);
        if (listed.contains(target) || !isCharacterDevice(target))
            continue;
        SerialDeviceInfo info;
        info.systemLocation = target;
        if (target.startsWith(QLatin1String("/dev/pts/")))
            info.description = QStringLiteral("Pseudo-Terminal");
        listed.insert(target);
        devices.append(info);
    }
#endif
    for (SerialDeviceInfo &info : devices) {
        info.comNumbers = comNumbersOf(info.systemLocation, programFolder);
        info.comNumber = info.comNumbers.isEmpty() ? 0 : info.comNumbers.constFirst();
    }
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

QString stableDeviceName(const QString &device, const QString &byIdFolder)
{
    const QString target = resolved(device);
    const QDir byId(byIdFolder);
    const auto names = byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &name : names) {
        const QString path = byId.filePath(name);
        if (resolved(path) == target)
            return path;
    }
    return QFileInfo(device).isSymLink() ? target : QDir::cleanPath(QFileInfo(device).absoluteFilePath());
}

std::optional<QString> assignComNumber(int comNumber, const QString &device, const QString &programFolder,
                                       ComAssignment *made, const QString &byIdFolder)
{
    if (comNumber < firstAssignableComNumber || comNumber > lastAssignableComNumber)
        return QStringLiteral("Die COM-Nummer muss zwischen %1 und %2 liegen.")
            .arg(firstAssignableComNumber)
            .arg(lastAssignableComNumber);
    if (!isCharacterDevice(device))
        return QStringLiteral("„%1“ ist keine vorhandene Schnittstelle.").arg(device);

    const QString folder = settingsFolderToWrite(programFolder);
    const QString portsFolder = QDir(folder).filePath(QStringLiteral("ports"));
    if (!QDir().mkpath(portsFolder))
        return QStringLiteral("Der Ordner „%1“ kann nicht angelegt werden.").arg(portsFolder);

    const QString link = linkIn(folder, comNumber);
    const QFileInfo existing(link);
    if (existing.exists() && !existing.isSymLink())
        return QStringLiteral("„%1“ ist kein Verweis und bleibt, wie es ist.").arg(link);

    // The new link replaces the old one in one step: a COM number never points nowhere.
    const QString target = stableDeviceName(device, byIdFolder);
    const QString fresh = link + QStringLiteral(".neu");
    QFile::remove(fresh);
    std::optional<QString> failure = makeFileLink(target, fresh);
    if (!failure && ::rename(QFile::encodeName(fresh).constData(), QFile::encodeName(link).constData()) != 0)
        failure = germanSystemReason(errno);
    if (failure) {
        QFile::remove(fresh);
        return QStringLiteral("Der Verweis „%1“ kann nicht angelegt werden: %2.").arg(link, *failure);
    }

    const QString reached = resolved(target);
    const QList<int> others = linkedNumbersIn(folder);
    for (int n : others) {
        const QString other = linkIn(folder, n);
        if (n != comNumber && QFileInfo(other).isSymLink() && resolved(other) == reached)
            QFile::remove(other);
    }
    if (made)
        *made = {link, target};
    return std::nullopt;
}

} // namespace kalvento
