#pragma once
// The line settings text of the serial control: "baud,parity,data,stop", for
// example "38400,n,8,1" or "1200,n,7,2".
//   baud    a whole number above 0
//   parity  n none, e even, o odd, m mark, s space (either case)
//   data    5, 6, 7 or 8 bits
//   stop    1, 1.5 or 2 bits
// Blanks around a field are allowed; anything else is an error, never a default.

#include <QString>

namespace kalvento {

// The values are QSerialPort's, so that a control on it hands them on unchanged.
enum class Parity { None = 0, Even = 2, Odd = 3, Space = 4, Mark = 5 };
enum class StopBits { One = 1, Two = 2, OneAndHalf = 3 };

struct SerialSettings {
    qint32 baudRate = 9600;
    Parity parity = Parity::None;
    int dataBits = 8; // 5 to 8
    StopBits stopBits = StopBits::One;

    friend bool operator==(const SerialSettings &, const SerialSettings &) = default;
};

// Throws SerialError with a German message naming the text and what is wrong.
SerialSettings parseSerialSettings(const QString &text);

// Bits on the line per character (start, data, parity, stop), for timing.
double bitsPerCharacter(const SerialSettings &settings);

} // namespace kalvento
