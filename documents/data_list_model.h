#pragma once
// The document behind stat1: one entry per line, each the 8-bit text the
// instrument or the file gave. Only showing it decodes it (Windows-1252).

#include "core/line_store.h"

#include <QAbstractListModel>
#include <QByteArray>
#include <QList>

namespace kalvento {

class DataListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    // The entries, kept back to back in one store.
    const LineStore &entries() const { return m_lines; }
    // The same as arrays of their own (a copy).
    QList<QByteArray> lines() const { return m_lines.toList(); }
    qsizetype count() const { return m_lines.size(); }
    void append(const QByteArray &line);
    // Keeps an entry at once but adds its row to the views only at showAppended():
    // a view told of every line of a fast transfer costs more than the line.
    void appendQuietly(QByteArrayView line) { m_lines.append(line); }
    void showAppended();
    void clear();
    // Replaces all entries at once (an open that read its file completely).
    void setLines(const QList<QByteArray> &lines);
    void setEntries(LineStore entries);

    // The text of an entry as characters: Windows-1252, Latin-1 where that has no
    // character. The clipboard takes this text.
    static QString displayText(const QByteArray &line);

    // The text a row of the list draws (and its tooltip): the entry's characters with
    // every control character as its Unicode control picture, so each row is one line
    // high and a line end inside an entry can be seen, cut after kDrawnLength
    // characters with "…". The entry itself keeps every byte.
    static QString drawnText(const QByteArray &line);
    static constexpr qsizetype kDrawnLength = 4000;

private:
    LineStore m_lines;
    qsizetype m_shown = 0; // rows the views know of
};

} // namespace kalvento
