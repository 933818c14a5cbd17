#include "platform/serial_settings.h"

#include "core/short_quote.h"
#include "platform/comm_control.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace kalvento {

namespace {

[[noreturn]] void malformed(const QString &text, const QString &what)
{
    throw SerialError(QStringLiteral("Ungültige Schnittstellen-Einstellung \"%1\": %2. "
                                     "Erwartet wird \"Baudrate,Parität,Datenbits,Stoppbits\", "
                                     "z. B. \"9600,n,8,1\".")
                          .arg(shortQuote(text), what));
}

template <typename Value, size_t N>
bool lookUp(const std::pair<QStringView, Value> (&table)[N], const QString &field, Value *value)
{
    for (const auto &[name, entry] : table) {
        if (field == name) {
            *value = entry;
            return true;
        }
    }
    return false;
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
        malformed(text, QStringLiteral("die Baudrate \"%1\" ist keine ganze Zahl über 0").arg(shortQuote(baud)));
    settings.baudRate = baudRate;

    static const std::pair<QStringView, Parity> parities[] = {
        {u"n", Parity::None}, {u"e", Parity::Even}, {u"o", Parity::Odd}, {u"m", Parity::Mark}, {u"s", Parity::Space}};
    static const std::pair<QStringView, int> dataBits[] = {{u"5", 5}, {u"6", 6}, {u"7", 7}, {u"8", 8}};
    static const std::pair<QStringView, StopBits> stopBits[] = {
        {u"1", StopBits::One}, {u"1.5", StopBits::OneAndHalf}, {u"2", StopBits::Two}};

    const QString parity = fields[1].trimmed();
    if (!lookUp(parities, parity.toLower(), &settings.parity))
        malformed(text, QStringLiteral("die Parität \"%1\" ist keiner der Buchstaben n, e, o, m, s").arg(shortQuote(parity)));
    const QString data = fields[2].trimmed();
    if (!lookUp(dataBits, data, &settings.dataBits))
        malformed(text, QStringLiteral("\"%1\" Datenbits gibt es nicht, erlaubt sind 5, 6, 7 und 8").arg(shortQuote(data)));
    const QString stop = fields[3].trimmed();
    if (!lookUp(stopBits, stop, &settings.stopBits))
        malformed(text, QStringLiteral("\"%1\" Stoppbits gibt es nicht, erlaubt sind 1, 1.5 und 2").arg(shortQuote(stop)));

    return settings;
}

double bitsPerCharacter(const SerialSettings &settings)
{
    double bits = 1.0 + settings.dataBits;
    if (settings.parity != Parity::None)
        bits += 1.0;
    switch (settings.stopBits) {
    case StopBits::OneAndHalf: return bits + 1.5;
    case StopBits::Two: return bits + 2.0;
    case StopBits::One: break;
    }
    return bits + 1.0;
}

} // namespace kalvento
