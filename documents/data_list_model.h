#pragma once
// The document behind stat1: one entry per line, each the 8-bit text the
// instrument or the file gave. Only drawing decodes it (Windows-1252).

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

    // The text drawn for an entry: Windows-1252, Latin-1 where that has no character.
    static QString displayText(const QByteArray &line);

private:
    QList<QByteArray> m_lines;
};

} // namespace kalvento
