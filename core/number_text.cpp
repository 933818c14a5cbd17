#include "core/number_text.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace kalvento {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Scans a number from text[pos]; blanks inside are skipped as the leading reader
// skips them. Returns the characters of the number (no blanks) and the position
// after the last character that belonged to it.
struct Scan {
    QByteArray digits;
    qsizetype end = 0;
    bool any = false;
};

Scan scanNumber(QByteArrayView text, qsizetype pos)
{
    Scan s;
    auto skip = [&] {
        while (pos < text.size() && isBlank(text[pos]))
            ++pos;
    };
    skip();
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        s.digits += text[pos++];
        skip();
    }
    bool point = false;
    while (pos < text.size()) {
        const char c = text[pos];
        if (isDigit(c)) {
            s.digits += c;
            s.any = true;
        } else if (c == '.' && !point) {
            s.digits += c;
            point = true;
        } else if (isBlank(c)) {
            // blanks go on being skipped
        } else {
            break;
        }
        ++pos;
        s.end = pos;
    }
    if (s.any && pos < text.size() && (text[pos] == 'e' || text[pos] == 'E' || text[pos] == 'd' || text[pos] == 'D')) {
        qsizetype p = pos + 1;
        QByteArray exp = "e";
        if (p < text.size() && (text[p] == '+' || text[p] == '-'))
            exp += text[p++];
        bool expDigits = false;
        while (p < text.size() && isDigit(text[p])) {
            exp += text[p++];
            expDigits = true;
        }
        if (expDigits) {
            s.digits += exp;
            s.end = p;
        }
    }
    return s;
}

} // namespace

double leadingNumber(QByteArrayView text)
{
    const Scan s = scanNumber(text, 0);
    if (!s.any)
        return 0.0;
    bool ok = false;
    const double v = s.digits.toDouble(&ok);
    return ok ? v : 0.0;
}

double leadingNumber(const QString &text)
{
    return leadingNumber(QByteArrayView(text.toLatin1()));
}

std::optional<double> wholeNumber(const QString &text)
{
    const QByteArray bytes = text.toLatin1();
    // the same blanks as the leading reader skips, no others (a form feed is no blank)
    qsizetype from = 0, to = bytes.size();
    while (from < to && isBlank(bytes[from]))
        ++from;
    while (to > from && isBlank(bytes[to - 1]))
        --to;
    const QByteArrayView trimmed = QByteArrayView(bytes).sliced(from, to - from);
    if (trimmed.isEmpty())
        return std::nullopt;
    // no blanks inside the number itself
    for (char c : trimmed)
        if (isBlank(c))
            return std::nullopt;
    const Scan s = scanNumber(trimmed, 0);
    if (!s.any || s.end != trimmed.size())
        return std::nullopt;
    bool ok = false;
    const double v = s.digits.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

double roundHalfEven(double value)
{
    return std::nearbyint(value); // the default rounding mode rounds halves to even
}

QByteArray plainNumber(double value)
{
    if (value == 0 || !std::isfinite(value)) // -0 too; the readers give no infinity
        return "0";
    // Whole numbers below 10^15 keep all their digits; beyond that and for
    // fractions the shortest writing that reads back as the same number.
    if (std::fabs(value) < 1e15 && std::trunc(value) == value)
        return QByteArray::number(static_cast<qint64>(value));
    return QByteArray::number(value, 'g', QLocale::FloatingPointShortest);
}

QByteArray paddedNumber(double value)
{
    const QByteArray plain = plainNumber(value);
    return plain.startsWith('-') ? plain : ' ' + plain;
}

std::optional<int> portNumberFromText(const QString &text)
{
    const auto v = wholeNumber(text);
    if (!v)
        return std::nullopt;
    const double r = roundHalfEven(*v);
    if (r < std::numeric_limits<qint16>::min() || r > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<int>(r);
}

} // namespace kalvento
