#include "core/line_store.h"

#include <utility>

namespace kalvento {

LineStore::LineStore(const QList<QByteArray> &lines)
{
    qsizetype bytes = 0;
    for (const QByteArray &line : lines)
        bytes += line.size() + 2;
    reserve(lines.size(), bytes);
    for (const QByteArray &line : lines)
        append(line);
}

LineStore LineStore::withNarrowLimit(qsizetype narrowLimit)
{
    LineStore store;
    store.m_narrowLimit = qBound(qsizetype(0), narrowLimit, kNarrowLimit);
    return store;
}

void LineStore::reserve(qsizetype entries, qsizetype textBytes)
{
    m_text.reserve(textBytes);
    m_narrowEnds.reserve(textBytes <= m_narrowLimit ? entries : 0);
}

void LineStore::grow(qsizetype needed)
{
    // Grown by reserve(), which resizes the block in place where it can: a growing
    // append would build the larger array beside the old one and copy it over.
    m_text.reserve(qMax(needed, 2 * m_text.capacity()));
}

void LineStore::clear()
{
    m_text = QByteArray();
    m_narrowEnds = QList<quint32>();
    m_wideEnds = QList<qint64>();
}

QByteArray LineStore::takeText()
{
    m_narrowEnds = QList<quint32>();
    m_wideEnds = QList<qint64>();
    return std::exchange(m_text, QByteArray());
}

QList<QByteArray> LineStore::toList() const
{
    QList<QByteArray> lines;
    lines.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        lines.append(line(i));
    return lines;
}

bool operator==(const LineStore &a, const LineStore &b)
{
    // Two stores of the same entries are equal wherever each switched its width.
    if (a.size() != b.size() || a.m_text != b.m_text)
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a.end(i) != b.end(i))
            return false;
    }
    return true;
}

} // namespace kalvento
