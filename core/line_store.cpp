#include "core/line_store.h"

#include <utility>

namespace kalvento {

LineStore::LineStore(const QList<QByteArray> &lines)
{
    qsizetype bytes = 0;
    for (const QByteArray &line : lines)
        bytes += line.size() + 2;
    m_text.reserve(bytes);
    m_ends.reserve(lines.size());
    for (const QByteArray &line : lines)
        append(line);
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
    m_ends = QList<qsizetype>();
}

QByteArray LineStore::takeText()
{
    m_ends = QList<qsizetype>();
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

} // namespace kalvento
