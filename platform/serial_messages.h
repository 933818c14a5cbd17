#pragma once
// The German messages of the serial controls, one text for each case whatever
// system reports it: every control names the port the same way and gives the
// system's reason, in German, in brackets.

#include <QString>

namespace kalvento::serial_messages {

// How a message names the port: "COM3 (/dev/ttyUSB2)", or the device alone where
// the system names it by its number ("COM3").
QString describePort(int comNumber, const QString &device);

QString numberBelowOne(int comNumber);
// In the program's own words: the system's reason adds nothing to these.
QString missing(const QString &label);
QString heldElsewhere(const QString &label);
QString cannotOpen(const QString &label, const QString &reason);
QString notOpen(const QString &label);
// what: "die Einstellung \"...\"", "das Setzen der RTS-Leitung", ...
QString refused(const QString &label, const QString &what, const QString &reason);
QString settingRefused(const QString &settingsText);
QString lineChange(bool rts, bool on);
QString handshakingRefused(int mode);
QString connectionLost(const QString &label, const QString &reason);
QString sendFailed(const QString &label, const QString &reason);
QString sendIncomplete(const QString &label, qint64 limitMs, qint64 unsent, qint64 total);

// Throw SerialError for a value the control does not know.
void checkHandshaking(int mode, const QString &label);
void checkInputMode(int mode, const QString &label);

} // namespace kalvento::serial_messages
