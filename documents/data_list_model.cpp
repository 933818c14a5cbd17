#include "documents/data_list_model.h"
#include "core/windows1252.h"

namespace kalvento {

int DataListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_shown);
}

QVariant DataListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    // read in place: a long entry is not copied for a row that shows its start
    const QByteArrayView entry = m_lines.at(index.row());
    return drawnText(QByteArray::fromRawData(entry.data(), entry.size()));
}

void DataListModel::append(const QByteArray &line)
{
    appendQuietly(line);
    showAppended();
}

void DataListModel::showAppended()
{
    if (m_shown == m_lines.size())
        return;
    beginInsertRows({}, static_cast<int>(m_shown), static_cast<int>(m_lines.size() - 1));
    m_shown = m_lines.size();
    endInsertRows();
}

void DataListModel::clear()
{
    beginResetModel();
    m_lines.clear();
    m_shown = 0;
    endResetModel();
}

void DataListModel::setLines(const QList<QByteArray> &lines)
{
    setEntries(LineStore(lines));
}

void DataListModel::setEntries(LineStore entries)
{
    beginResetModel();
    m_lines = std::move(entries);
    m_shown = m_lines.size();
    endResetModel();
}

QString DataListModel::displayText(const QByteArray &line)
{
    return windows1252Text(line);
}

QString DataListModel::drawnText(const QByteArray &line)
{
    // A row laid out whole would cost the view seconds and a gigabyte for an entry of
    // 100 MB; no one reads that far along one row.
    const bool cut = line.size() > kDrawnLength;
    const qsizetype shown = cut ? kDrawnLength : line.size();
    QString out(shown + (cut ? 1 : 0), Qt::Uninitialized);
    QChar *dst = out.data();
    for (qsizetype i = 0; i < shown; ++i) {
        const auto b = static_cast<unsigned char>(line[i]);
        if (b < 0x20)
            *dst++ = QChar(char16_t(0x2400 + b)); // NUL ␀ ... LF ␊ ... CR ␍ ... US ␟
        else if (b == 0x7F)
            *dst++ = QChar(char16_t(0x2421)); // DEL ␡
        else
            *dst++ = windows1252Character(b);
    }
    if (cut)
        *dst = QChar(char16_t(0x2026)); // …
    return out;
}

} // namespace kalvento
