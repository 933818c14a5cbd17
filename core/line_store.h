#pragma once
// The entries of a list in one compact store: the bytes of all entries back to
// back, each followed by CR LF, and where each one ends. An entry costs its bytes
// and six more, not an array of its own; the stored text is at once the list's
// text (every entry followed by CR LF) for saving, printing and the clipboard.
//
// Where an entry ends is kept in 32 bits while the text is below 4 GB; the entries
// that end beyond keep theirs in 64 bits, in a second array after the first: the
// entries before stay where they are, nothing is copied at the switch.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QtGlobal>

#include <cstring>

namespace kalvento {

class LineStore {
public:
    // The farthest end a 32-bit offset holds.
    static constexpr qsizetype kNarrowLimit = 0xFFFFFFFF;

    LineStore() = default;
    explicit LineStore(const QList<QByteArray> &lines);
    // An empty store whose ends switch to 64 bits past narrowLimit instead (to try the
    // switch without 4 GB of text).
    static LineStore withNarrowLimit(qsizetype narrowLimit);

    qsizetype size() const { return m_narrowEnds.size() + m_wideEnds.size(); }
    bool isEmpty() const { return size() == 0; }
    // Entries whose end is kept in 32 bits: the first ones, up to the switch.
    qsizetype narrowCount() const { return m_narrowEnds.size(); }

    // Entry i without its CR LF; valid until the store changes.
    QByteArrayView at(qsizetype i) const
    {
        const qsizetype begin = i > 0 ? end(i - 1) : 0;
        return QByteArrayView(m_text.constData() + begin, end(i) - begin - 2);
    }
    // Entry i as an array of its own.
    QByteArray line(qsizetype i) const { return at(i).toByteArray(); }

    void append(QByteArrayView line)
    {
        const qsizetype end = m_text.size() + line.size() + 2;
        if (end > m_text.capacity())
            grow(end);
        // one resize within the reserved room, then the bytes: cheaper than two appends
        const qsizetype at = m_text.size();
        m_text.resize(end);
        char *out = m_text.data() + at;
        if (!line.isEmpty())
            std::memcpy(out, line.data(), size_t(line.size()));
        out[line.size()] = '\r';
        out[line.size() + 1] = '\n';
        if (end <= m_narrowLimit) // ends only grow: once past, every later one is too
            m_narrowEnds.append(static_cast<quint32>(end));
        else
            m_wideEnds.append(end);
    }
    void clear();
    // Room for this many entries and this much text (their CR LF included).
    void reserve(qsizetype entries, qsizetype textBytes);

    // Every entry followed by CR LF ("" for none), shared, not copied.
    const QByteArray &text() const { return m_text; }
    // The same, handed over: the store is empty afterwards.
    QByteArray takeText();

    QList<QByteArray> toList() const;

    friend bool operator==(const LineStore &a, const LineStore &b);

private:
    // Offset just past entry i's CR LF.
    qsizetype end(qsizetype i) const
    {
        return i < m_narrowEnds.size() ? qsizetype(m_narrowEnds.at(i)) : m_wideEnds.at(i - m_narrowEnds.size());
    }
    void grow(qsizetype needed);

    QByteArray m_text;
    QList<quint32> m_narrowEnds; // the first entries' ends, while they fit
    QList<qint64> m_wideEnds;    // every entry's after the first end past m_narrowLimit
    qsizetype m_narrowLimit = kNarrowLimit;
};

} // namespace kalvento
