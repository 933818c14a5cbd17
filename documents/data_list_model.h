#pragma once
// The document behind stat1: one entry per line, each the 8-bit text the
// instrument or the file gave. Only showing it decodes it (Windows-1252).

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

    const QList<QByteArray> &lines() const { return m_lines; }
    qsizetype count() const { return m_lines.size(); }
    void append(const QByteArray &line);
    void clear();
    // Replaces all entries at once (an open that read its file completely).
    void setLines(QList<QByteArray> lines);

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
    QList<QByteArray> m_lines;
};

} // namespace kalvento
