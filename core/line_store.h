#pragma once
// The entries of a list in one compact store: the bytes of all entries back to
// back, each followed by CR LF, and where each one ends. An entry costs its bytes
// and ten more, not an array of its own; the stored text is at once the list's
// text (every entry followed by CR LF) for saving, printing and the clipboard.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

namespace kalvento {

class LineStore {
public:
    LineStore() = default;
    explicit LineStore(const QList<QByteArray> &lines);

    qsizetype size() const { return m_ends.size(); }
    bool isEmpty() const { return m_ends.isEmpty(); }

    // Entry i without its CR LF; valid until the store changes.
    QByteArrayView at(qsizetype i) const
    {
        const qsizetype begin = i > 0 ? m_ends.at(i - 1) : 0;
        return QByteArrayView(m_text.constData() + begin, m_ends.at(i) - begin - 2);
    }
    // Entry i as an array of its own.
    QByteArray line(qsizetype i) const { return at(i).toByteArray(); }

    void append(QByteArrayView line)
    {
        const qsizetype end = m_text.size() + line.size() + 2;
        if (end > m_text.capacity())
            grow(end);
        m_text.append(line);
        m_text.append("\r\n", 2);
        m_ends.append(end);
    }
    void clear();

    // Every entry followed by CR LF ("" for none), shared, not copied.
    const QByteArray &text() const { return m_text; }
    // The same, handed over: the store is empty afterwards.
    QByteArray takeText();

    QList<QByteArray> toList() const;

    friend bool operator==(const LineStore &a, const LineStore &b) { return a.m_ends == b.m_ends && a.m_text == b.m_text; }

private:
    void grow(qsizetype needed);

    QByteArray m_text;
    QList<qsizetype> m_ends; // offset just past each entry's CR LF
};

} // namespace kalvento
