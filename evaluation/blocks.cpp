#include "evaluation/blocks.h"

#include <algorithm>

namespace kalvento::evaluation {

namespace {

// Gathers blocks entry by entry.
class BlockGatherer {
public:
    void add(QByteArrayView entry, qsizetype index)
    {
        const EntryReading read = readEntry(entry);
        switch (read.kind) {
        case EntryKind::Separator:
            m_current.entryCount = index + 1 - m_current.firstEntry;
            m_current.closed = true;
            finish();
            m_current.firstEntry = index + 1;
            return;
        case EntryKind::Reading: {
            Reading reading;
            reading.value = read.value;
            reading.entry = index;
            reading.unit = read.unit;
            reading.decimals = read.decimals;
            if (read.tagBegin >= 0) {
                const QByteArrayView tag = read.tagIn(entry);
                reading.tagLength = quint8(tag.size()); // at most kLongestTag
                std::copy(tag.begin(), tag.end(), reading.tagText);
            }
            m_current.readings.append(reading);
            m_measured = true;
            return;
        }
        case EntryKind::InvalidReading:
            m_current.invalidEntries.append(index);
            m_measured = true;
            return;
        case EntryKind::GaugeFigure:
            if (m_measured)
                takeFigure(GaugeFigure{read.statistic, read.value, read.decimals, read.unit, index});
            return;
        case EntryKind::Other:
            return;
        }
    }

    QList<Block> finishAll(qsizetype entryCount)
    {
        // the rest after the last separator counts only with readings in it; a list
        // without any separator is one block
        if (m_measured || m_blocks.isEmpty()) {
            m_current.entryCount = entryCount - m_current.firstEntry;
            finish();
        }
        return std::move(m_blocks);
    }

private:
    void takeFigure(const GaugeFigure &figure)
    {
        for (GaugeFigure &known : m_current.gaugeFigures)
            if (known.statistic == figure.statistic) {
                known = figure;
                return;
            }
        m_current.gaugeFigures.append(figure);
    }

    void finish()
    {
        m_current.number = int(m_blocks.size()) + 1;
        m_blocks.append(std::move(m_current));
        m_current = Block();
        m_measured = false;
    }

    QList<Block> m_blocks;
    Block m_current;
    bool m_measured = false; // the current block holds a reading or an invalid reading
};

} // namespace

QList<Block> splitBlocks(const LineStore &entries)
{
    BlockGatherer gatherer;
    for (qsizetype i = 0; i < entries.size(); ++i)
        gatherer.add(entries.at(i), i);
    return gatherer.finishAll(entries.size());
}

QList<Block> splitBlocks(const QList<QByteArray> &entries)
{
    BlockGatherer gatherer;
    for (qsizetype i = 0; i < entries.size(); ++i)
        gatherer.add(entries.at(i), i);
    return gatherer.finishAll(entries.size());
}

} // namespace kalvento::evaluation
