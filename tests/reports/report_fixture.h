#pragma once
// Lists as a gauge prints them, for the report's tests: a header, the readings
// with µ as the byte 0xB5, invalid readings, the gauge's own n, mean and s, and a
// separator after each block.

#include <QByteArray>
#include <QList>
#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace kalvento::test {

struct PrintedBlock {
    QList<double> readings; // one decimal each
    int invalid = 0;        // "---" lines after the readings
    bool gaugeFigures = true;
};

// printf into bytes, as a gauge's firmware writes its lines.
inline QByteArray format(const char *pattern, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, pattern);
    const int n = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return QByteArray(buffer, std::clamp(n, 0, int(sizeof buffer) - 1));
}

inline QByteArray readingEntry(int number, double value)
{
    return format("%4d      %.1f \xb5m", number, value);
}

inline double meanOf(const QList<double> &values)
{
    double sum = 0;
    for (double v : values)
        sum += v;
    return sum / double(values.size());
}

inline double deviationOf(const QList<double> &values)
{
    const double mean = meanOf(values);
    double squares = 0;
    for (double v : values)
        squares += (v - mean) * (v - mean);
    return std::sqrt(squares / double(values.size() - 1));
}

inline QList<QByteArray> printout(const QList<PrintedBlock> &blocks)
{
    QList<QByteArray> entries;
    int number = 0;
    for (const PrintedBlock &block : blocks) {
        entries << "TEMBO-SCAN FN" << QByteArray("Block ") + QByteArray::number(++number) << "16.02.2012  16:00";
        int i = 0;
        for (double v : block.readings)
            entries << readingEntry(++i, v);
        for (int k = 0; k < block.invalid; ++k)
            entries << "     ---      F1";
        if (block.gaugeFigures && !block.readings.isEmpty()) {
            entries << format("n=  %d", int(block.readings.size()));
            entries << format("x=  %.1f \xb5m", meanOf(block.readings));
            if (block.readings.size() > 1)
                entries << format("s=  %.1f \xb5m", deviationOf(block.readings));
        }
        entries << QByteArray(20, '_');
    }
    return entries;
}

// n readings around mean, one decimal, spread by a fixed pattern.
inline QList<double> readingsAround(double mean, int n, double spread)
{
    QList<double> values;
    for (int i = 0; i < n; ++i)
        values << std::round((mean + spread * std::sin(i * 1.7)) * 10) / 10;
    return values;
}

} // namespace kalvento::test
