#include "platform/serial_messages.h"

#include "core/short_quote.h"
#include "platform/comm_control.h"

namespace kalvento::serial_messages {

QString describePort(int comNumber, const QString &device)
{
    if (comNumber > 0 && device == QStringLiteral("COM%1").arg(comNumber))
        return device;
    if (comNumber > 0)
        return QStringLiteral("COM%1 (%2)").arg(comNumber).arg(device);
    return device;
}

QString numberBelowOne(int comNumber)
{
    return QStringLiteral("Die Schnittstelle COM%1 gibt es nicht: die Nummer muss 1 oder größer sein.").arg(comNumber);
}

QString missing(const QString &label)
{
    return QStringLiteral("Die Schnittstelle %1 gibt es nicht: kein solches Gerät.").arg(label);
}

QString heldElsewhere(const QString &label)
{
    return QStringLiteral("Die Schnittstelle %1 ist von einem anderen Programm belegt.").arg(label);
}

QString cannotOpen(const QString &label, const QString &reason)
{
    return QStringLiteral("Die Schnittstelle %1 lässt sich nicht öffnen (%2).").arg(label, reason);
}

QString notOpen(const QString &label)
{
    return QStringLiteral("Die Schnittstelle %1 ist nicht geöffnet.").arg(label);
}

QString refused(const QString &label, const QString &what, const QString &reason)
{
    return QStringLiteral("Die Schnittstelle %1 lässt %2 nicht zu (%3).").arg(label, what, reason);
}

QString settingRefused(const QString &settingsText)
{
    return QStringLiteral("die Einstellung \"%1\"").arg(shortQuote(settingsText));
}

QString lineChange(bool rts, bool on)
{
    return QStringLiteral("das %1 der %2-Leitung")
        .arg(on ? QStringLiteral("Setzen") : QStringLiteral("Zurücksetzen"),
             rts ? QStringLiteral("RTS") : QStringLiteral("DTR"));
}

QString handshakingRefused(int mode)
{
    return mode == 1 ? QStringLiteral("das Handshaking XON/XOFF") : QStringLiteral("das Abschalten des Handshakings");
}

QString connectionLost(const QString &label, const QString &reason)
{
    QString message = QStringLiteral("Die Verbindung über die Schnittstelle %1 ist abgebrochen: das Gerät "
                                     "wurde getrennt oder ist nicht mehr erreichbar")
                          .arg(label);
    if (!reason.isEmpty())
        message += QStringLiteral(" (%1)").arg(reason);
    return message + QStringLiteral(". Die Schnittstelle ist geschlossen.");
}

QString sendFailed(const QString &label, const QString &reason)
{
    return QStringLiteral("Senden an die Schnittstelle %1 fehlgeschlagen (%2).").arg(label, reason);
}

QString sendIncomplete(const QString &label, qint64 limitMs, qint64 unsent, qint64 total)
{
    return QStringLiteral("Senden an die Schnittstelle %1 nicht abgeschlossen: nach %2 ms waren "
                          "%3 von %4 Zeichen noch nicht gesendet.")
        .arg(label)
        .arg(limitMs)
        .arg(unsent)
        .arg(total);
}

void checkHandshaking(int mode, const QString &label)
{
    if (mode != 0 && mode != 1)
        throw SerialError(QStringLiteral("Ungültiger Wert %1 für das Handshaking der Schnittstelle %2: "
                                         "erlaubt sind 0 (keins) und 1 (XON/XOFF).")
                              .arg(mode)
                              .arg(label));
}

void checkInputMode(int mode, const QString &label)
{
    // Text and binary input give the same bytes: nothing is decoded.
    if (mode != 0 && mode != 1)
        throw SerialError(QStringLiteral("Ungültiger Eingabemodus %1 der Schnittstelle %2: "
                                         "erlaubt sind 0 (Text) und 1 (binär).")
                              .arg(mode)
                              .arg(label));
}

} // namespace kalvento::serial_messages
