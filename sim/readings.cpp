#include "sim/readings.h"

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
QByteArray fixed(int hundredths, int decimals)
{
    const int scale = decimals == 1 ? 10 : 100;
    const int value = decimals == 1 ? (hundredths + 5) / 10 : hundredths;
    QByteArray fraction = QByteArray::number(value % scale);
    fraction = fraction.rightJustified(decimals, '0');
    return QByteArray::number(value / scale) + '.' + fraction;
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

QByteArray readingLine(int number, const QByteArray &value, const QByteArray &unit)
{
    return QByteArray::number(number).rightJustified(4, ' ') + value.rightJustified(10, ' ') + ' ' + unit;
}

} // namespace

QList<QByteArray> generatedReadings(const InstrumentBehaviour &instrument, int readings, int blocks)
{
    const Scale scale = scaleOf(instrument.quantity);
    Sequence sequence;
    QList<QByteArray> lines;
    const int blockCount = instrument.blockPrintout ? blocks : 1;
    for (int block = 1; block <= blockCount; ++block) {
        if (instrument.blockPrintout)
            lines << "Block " + QByteArray::number(block);
        long long sum = 0;
        for (int n = 1; n <= readings; ++n) {
            const int value = scale.base - scale.spread + sequence.next(2 * scale.spread + 1);
            sum += value;
            lines << readingLine(n, fixed(value, scale.decimals), instrument.unit);
        }
        if (instrument.blockPrintout) {
            if (readings > 0)
                lines << "Mittelwert " + fixed(int(sum / readings), scale.decimals) + ' ' + instrument.unit;
            lines << bytes::Separator;
        }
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
