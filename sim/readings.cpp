#include "sim/readings.h"

#include <cmath>
#include <cstdint>

namespace kalvento::sim {

namespace {

// A small linear congruential generator: the same sequence on every platform.
class Sequence {
public:
    int next(int range)
    {
        m_state = m_state * 1103515245u + 12345u;
        return int((m_state >> 16) % std::uint32_t(range));
    }

private:
    std::uint32_t m_state = 20240611u;
};

// A value in hundredths as fixed-point text: no locale can change the decimal point.
QByteArray fixed(int hundredths, int decimals, char point = '.')
{
    const int scale = decimals == 1 ? 10 : 100;
    const int value = decimals == 1 ? (hundredths + 5) / 10 : hundredths;
    QByteArray fraction = QByteArray::number(value % scale);
    fraction = fraction.rightJustified(decimals, '0');
    return QByteArray::number(value / scale) + point + fraction;
}

// A figure with the given decimals and decimal separator.
QByteArray figure(double value, int decimals, char point)
{
    QByteArray text = QByteArray::number(value, 'f', decimals);
    return point == '.' ? text : text.replace('.', point);
}

struct Scale {
    int base;      // hundredths
    int spread;    // hundredths either side
    int decimals;
};

Scale scaleOf(Quantity quantity)
{
    if (quantity == Quantity::FieldStrength)
        return {1200, 150, 2};
    return {5000, 900, 1};
}

QByteArray readingLine(int number, const QByteArray &value, const QByteArray &unit, const QByteArray &tag)
{
    QByteArray line = QByteArray::number(number).rightJustified(4, ' ') + value.rightJustified(10, ' ') + ' ' + unit;
    if (!tag.isEmpty())
        line += "  " + tag;
    return line;
}

// The instrument's own figures over the values as written: count, mean, deviation.
QList<QByteArray> statisticsLines(const QList<double> &sent, int decimals, char point, const QByteArray &unit)
{
    QList<QByteArray> lines{"n= " + QByteArray::number(sent.size())};
    if (sent.isEmpty())
        return lines;
    double mean = 0;
    for (double v : sent)
        mean += v;
    mean /= double(sent.size());
    lines << "Mittelwert " + figure(mean, decimals + 1, point) + ' ' + unit;
    if (sent.size() > 1) {
        double squares = 0;
        for (double v : sent)
            squares += (v - mean) * (v - mean);
        lines << "s= " + figure(std::sqrt(squares / double(sent.size() - 1)), decimals + 1, point) + ' ' + unit;
    }
    return lines;
}

} // namespace

QList<QByteArray> generatedReadings(const InstrumentBehaviour &instrument, int readings, int blocks,
                                    const PrintoutStyle &style)
{
    Scale scale = scaleOf(instrument.quantity);
    QByteArray unit = instrument.unit;
    const bool inMils = style.mils && instrument.quantity == Quantity::CoatingThickness;
    if (inMils) {
        scale.decimals = 2;
        unit = "mils";
    }
    const char point = style.decimalComma ? ',' : '.';
    Sequence sequence;
    QList<QByteArray> lines;
    const int blockCount = instrument.blockPrintout ? blocks : 1;
    for (int block = 1; block <= blockCount; ++block) {
        if (instrument.blockPrintout)
            lines << "Block " + QByteArray::number(block);
        long long sum = 0;
        QList<double> sent; // the valid values as written
        for (int n = 1; n <= readings; ++n) {
            int value = scale.base - scale.spread + sequence.next(2 * scale.spread + 1);
            if (inMils) // hundredths of a µm to hundredths of a mil
                value = int(std::lround(value / 25.4));
            if (style.invalidEvery > 0 && n % style.invalidEvery == 0) {
                lines << readingLine(n, "---", unit, style.tag);
                continue;
            }
            sum += value;
            const QByteArray text = fixed(value, scale.decimals, point);
            sent << QByteArray(text).replace(',', '.').toDouble();
            lines << readingLine(n, text, unit, style.tag);
        }
        if (style.statistics)
            lines << statisticsLines(sent, scale.decimals, point, unit);
        else if (instrument.blockPrintout && !sent.isEmpty())
            lines << "Mittelwert " + fixed(int(sum / sent.size()), scale.decimals, point) + ' ' + unit;
        if (instrument.blockPrintout)
            lines << bytes::Separator;
    }
    return lines;
}

QList<QByteArray> fileLines(const QByteArray &bytes)
{
    QList<QByteArray> lines = bytes.split('\n');
    if (lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return lines;
}

} // namespace kalvento::sim
