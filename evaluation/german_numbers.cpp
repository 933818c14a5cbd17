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
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    QString text = QString::fromLatin1(buffer);
    // "-0,00": the sign of a value that rounds to nothing says nothing
    bool allZero = true;
    for (const QChar ch : text)
        if (ch.isDigit() && ch != QLatin1Char('0'))
            allZero = false;
    if (allZero && text.startsWith(QLatin1Char('-')))
        text.remove(0, 1);
    text.replace(QLatin1Char('.'), QLatin1Char(','));
    return text;
}

QString germanNumberShortest(double value, int maxDecimals)
{
    QString text = germanNumber(value, maxDecimals);
    if (text.contains(QLatin1Char(','))) {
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
