#include "evaluation/german_numbers.h"

#include <QByteArray>
#include <cmath>
#include <cstdio>

namespace kalvento::evaluation {

QString germanNumber(double value, int decimals)
{
    if (!std::isfinite(value))
        return QStringLiteral("–");
    decimals = qBound(0, decimals, 17);
    const double scaled = value * std::pow(10.0, decimals);
    QString text;
    if (std::abs(scaled) < 1e15) {
        // half away from zero, on the decimal the value was written as: 41.125 gives
        // 41,13 and 1.15 gives 1,2, as a person rounds
        const double rounded = std::round(scaled);
        text = QString::number(qint64(std::abs(rounded))).rightJustified(decimals + 1, QLatin1Char('0'));
        if (decimals > 0)
            text.insert(text.size() - decimals, QLatin1Char(','));
        if (rounded < 0)
            text.prepend(QLatin1Char('-'));
        return text;
    }
    // beyond what a gauge measures: 15 digits and an exponent keep the text short
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    return QString::fromLatin1(buffer).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString germanNumberShortest(double value, int maxDecimals)
{
    QString text = germanNumber(value, maxDecimals);
    if (text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('e'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char(',')))
            text.chop(1);
    }
    return text;
}

std::optional<double> readDecimal(QStringView text)
{
    text = text.trimmed();
    QByteArray plain;
    plain.reserve(text.size());
    qsizetype digits = 0;
    bool separator = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text.at(i);
        if ((ch == QLatin1Char('-') || ch == QLatin1Char('+')) && i == 0) {
            plain += char(ch.unicode());
        } else if (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) {
            plain += char(ch.unicode());
            ++digits;
        } else if ((ch == QLatin1Char('.') || ch == QLatin1Char(',')) && !separator) {
            plain += '.';
            separator = true;
        } else {
            return std::nullopt;
        }
    }
    if (digits == 0)
        return std::nullopt;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace kalvento::evaluation
