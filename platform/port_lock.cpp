#include "platform/port_lock.h"

#if defined(Q_OS_UNIX) && !defined(Q_OS_ANDROID)

#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>

#include <cerrno>
#include <optional>

#include <signal.h>

namespace kalvento {

namespace {

// QSerialPort's lock file of a device: "LCK.." and the device's name.
QString lockFilePath(const QString &folder, const QString &device)
{
    QString name = device.startsWith(QLatin1String("/dev/")) ? device.mid(5) : device;
    return folder + QStringLiteral("/LCK..") + name.replace(QLatin1Char('/'), QLatin1Char('_'));
}

// What a device's lock file says.
struct PortLock {
    QString path;
    qint64 pid = 0;
    QString program;
    bool leftOver = false; // its process no longer runs on this machine
};

std::optional<PortLock> readPortLock(const QString &device)
{
    const QString folder = writableLockFolder();
    if (folder.isEmpty())
        return std::nullopt;
    PortLock lock;
    lock.path = lockFilePath(folder, device);
    QString host;
    if (!QLockFile(lock.path).getLockInfo(&lock.pid, &host, &lock.program) || lock.pid <= 0)
        return std::nullopt;
    const bool here = host.isEmpty() || host == QSysInfo::machineHostName();
    lock.leftOver = here && ::kill(pid_t(lock.pid), 0) != 0 && errno == ESRCH;
    return lock;
}

QString lockOwner(const PortLock &lock)
{
    return lock.program.isEmpty() ? QStringLiteral("Prozess %1").arg(lock.pid)
                                  : QStringLiteral("%1 (Prozess %2)").arg(lock.program).arg(lock.pid);
}

} // namespace

const QStringList &lockFolders()
{
    static const QStringList folders{QStringLiteral("/var/lock"), QStringLiteral("/etc/locks"),
                                     QStringLiteral("/var/spool/locks"), QStringLiteral("/var/spool/uucp"),
                                     QStringLiteral("/tmp")};
    return folders;
}

QString writableLockFolder()
{
    for (const QString &folder : lockFolders()) {
        const QFileInfo info(folder);
        if (info.isDir() && info.isReadable() && info.isWritable())
            return folder;
    }
    return QString();
}

// Removes the lock of a device whose process no longer runs; true when one was
// removed. The guard is QLockFile's own: two programs never remove it at once,
// and a lock taken anew in the meantime stays.
bool removeLeftOverLock(const QString &device)
{
    const auto lock = readPortLock(device);
    if (!lock || !lock->leftOver)
        return false;
    QLockFile guard(lock->path + QStringLiteral(".rmlock"));
    if (!guard.tryLock(0))
        return false;
    const auto again = readPortLock(device);
    return again && again->leftOver && again->pid == lock->pid && QFile::remove(lock->path);
}

// Why a port held by its lock cannot be opened: who holds it, or the lock file
// that was left over and that this user may not remove.
QString heldPortMessage(const QString &label, const QString &device)
{
    const auto lock = readPortLock(device);
    if (lock && lock->leftOver)
        return QStringLiteral("Die Schnittstelle %1 ist durch eine übrig gebliebene Sperrdatei gesperrt: %2 hat sie "
                              "angelegt und läuft nicht mehr. Dieser Benutzer darf die Datei nicht löschen; bitte "
                              "die Sperrdatei %3 löschen (z. B. als Administrator).")
            .arg(label, lockOwner(*lock), lock->path);
    const QString holder = lock ? QStringLiteral(" (gesperrt von %1)").arg(lockOwner(*lock)) : QString();
    return QStringLiteral("Die Schnittstelle %1 ist von einem anderen Programm belegt%2.").arg(label, holder);
}

} // namespace kalvento

#endif
