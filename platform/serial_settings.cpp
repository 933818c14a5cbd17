#include "platform/serial_settings.h"

#include "platform/comm_control.h"

#include <QStringList>

#include <algorithm>

namespace kalvento {

namespace {

[[noreturn]] void malformed(const QString &text, const QString &what)
{
    throw SerialError(QStringLiteral("Ungültige Schnittstellen-Einstellung \"%1\": %2. "
                                     "Erwartet wird \"Baudrate,Parität,Datenbits,Stoppbits\", "
                                     "z. B. \"9600,n,8,1\".")
                          .arg(text, what));
}

} // namespace

SerialSettings parseSerialSettings(const QString &text)
{
    const QStringList fields = text.split(QLatin1Char(','));
    if (fields.size() != 4)
        malformed(text, QStringLiteral("es sind %1 statt 4 durch Kommas getrennte Angaben").arg(fields.size()));

    SerialSettings settings;
    const QString baud = fields[0].trimmed();
    bool isNumber = false;
    const qint32 baudRate = baud.toInt(&isNumber);
    const bool digitsOnly = !baud.isEmpty()
        && std::all_of(baud.cbegin(), baud.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    if (!digitsOnly || !isNumber || baudRate <= 0)
        malformed(text, QStringLiteral("die Baudrate \"%1\" ist keine ganze Zahl über 0").arg(baud));
    settings.baudRate = baudRate;

    const QString parity = fields[1].trimmed().toLower();
    if (parity == u"n")
        settings.parity = QSerialPort::NoParity;
    else if (parity == u"e")
        settings.parity = QSerialPort::EvenParity;
    else if (parity == u"o")
        settings.parity = QSerialPort::OddParity;
    else if (parity == u"m")
        settings.parity = QSerialPort::MarkParity;
    else if (parity == u"s")
        settings.parity = QSerialPort::SpaceParity;
    else
        malformed(text, QStringLiteral("die Parität \"%1\" ist keiner der Buchstaben n, e, o, m, s")
                            .arg(fields[1].trimmed()));

    const QString data = fields[2].trimmed();
    if (data == u"5")
        settings.dataBits = QSerialPort::Data5;
    else if (data == u"6")
        settings.dataBits = QSerialPort::Data6;
    else if (data == u"7")
        settings.dataBits = QSerialPort::Data7;
    else if (data == u"8")
        settings.dataBits = QSerialPort::Data8;
    else
        malformed(text, QStringLiteral("\"%1\" Datenbits gibt es nicht, erlaubt sind 5, 6, 7 und 8").arg(data));

    const QString stop = fields[3].trimmed();
    if (stop == u"1")
        settings.stopBits = QSerialPort::OneStop;
    else if (stop == u"1.5")
        settings.stopBits = QSerialPort::OneAndHalfStop;
    else if (stop == u"2")
        settings.stopBits = QSerialPort::TwoStop;
    else
        malformed(text, QStringLiteral("\"%1\" Stoppbits gibt es nicht, erlaubt sind 1, 1.5 und 2").arg(stop));

    return settings;
}

double bitsPerCharacter(const SerialSettings &settings)
{
    double bits = 1.0 + int(settings.dataBits);
    if (settings.parity != QSerialPort::NoParity)
        bits += 1.0;
    switch (settings.stopBits) {
    case QSerialPort::OneAndHalfStop: return bits + 1.5;
    case QSerialPort::TwoStop: return bits + 2.0;
    default: return bits + 1.0;
    }
}

} // namespace kalvento
