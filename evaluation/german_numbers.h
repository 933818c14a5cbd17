#pragma once
// Numbers as the German texts of the evaluation show them (decimal comma, no
// grouping: "41,25", "-0,3"), and numbers typed by the user with a decimal point or
// a decimal comma. Shared by the tool, the window and the report.

#include <QString>
#include <QStringView>
#include <optional>

namespace kalvento::evaluation {

// value with exactly `decimals` digits after the comma, rounded half away from
// zero (41.125 -> "41,13"); a value that rounds to zero has no minus sign ("0,00").
// From 10^15 on (with the decimals) 15 digits and an exponent ("1e+20"). Not
// finite: "–".
QString germanNumber(double value, int decimals);

// value with at most `maxDecimals` digits after the comma and no trailing zeros
// ("40", "32,5", "0,125").
QString germanNumberShortest(double value, int maxDecimals = 6);

// A number typed by the user: blanks around it, an optional sign, digits, and an
// optional decimal point or comma with digits after it ("40", "-2,5", "37.5",
// ",5" and "5," too). Empty for anything else.
std::optional<double> readDecimal(QStringView text);

} // namespace kalvento::evaluation
