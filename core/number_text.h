#pragma once
// Reading numbers out of text the way the program always has: port numbers in
// "Port.txt", the port dialog's entry, the language number on the clipboard.

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kalvento {

// The leading number of a text: blanks (space, tab, LF) are skipped, an optional
// sign, digits, a decimal point and an exponent are taken, and the number ends at
// the first character that cannot continue it. A text that does not begin with a
// number gives 0 ("COM3" gives 0, " 3 COM" gives 3, "1.5" gives 1.5).
double leadingNumber(QByteArrayView text);
double leadingNumber(const QString &text);

// The whole text read as one number, blanks (space, tab, LF, as above) around it
// allowed; empty when any other character stands in it (" 5" -> 5, "M3" -> none,
// "" -> none, form feed then "3" -> none).
std::optional<double> wholeNumber(const QString &text);

// Rounds to the nearest integer, halves to the even neighbour (0.5 -> 0, 1.5 -> 2).
double roundHalfEven(double value);

// Plain writing: the decimal digits, a minus sign when negative ("3", "-3",
// "3.7"); numbers of 10^15 and more, and tiny fractions, with an exponent ("1e+20").
QByteArray plainNumber(double value);
// Padded writing (the port file): one leading blank when zero or positive (" 3", "-3").
QByteArray paddedNumber(double value);

// The port number a transfer uses: the text read as a whole number, rounded half
// to even, within the 16-bit range. Empty for a text that is no number.
std::optional<int> portNumberFromText(const QString &text);

} // namespace kalvento
