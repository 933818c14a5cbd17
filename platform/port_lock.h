#pragma once
// The lock files of serial ports on Unix: QSerialPort takes a port with a lock
// file named after the device; these find who holds it, remove a lock whose
// process is gone, and word the message for a port held by its lock.

#include <QtGlobal>

#if defined(Q_OS_UNIX) && !defined(Q_OS_ANDROID)

#include <QString>
#include <QStringList>

namespace kalvento {

// The folders QSerialPort takes the lock in: the first one this user may write.
const QStringList &lockFolders();
// That folder, empty when there is none.
QString writableLockFolder();

// Removes the lock of a device whose process no longer runs; true when one was
// removed.
bool removeLeftOverLock(const QString &device);

// Why a port held by its lock cannot be opened: who holds it, or the lock file
// that was left over and that this user may not remove. label names the port
// ("COM3 (/dev/ttyUSB2)").
QString heldPortMessage(const QString &label, const QString &device);

} // namespace kalvento

#endif
