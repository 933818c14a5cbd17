#include "documents/data_list_model.h"

namespace kalvento {

int DataListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_lines.size());
}

QVariant DataListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_lines.size())
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return displayText(m_lines.at(index.row()));
    return {};
}

void DataListModel::append(const QByteArray &line)
{
    const int row = static_cast<int>(m_lines.size());
    beginInsertRows({}, row, row);
    m_lines.append(line);
    endInsertRows();
}

void DataListModel::clear()
{
    beginResetModel();
    m_lines.clear();
    endResetModel();
}

void DataListModel::setLines(QList<QByteArray> lines)
{
    beginResetModel();
    m_lines = std::move(lines);
    endResetModel();
}

QString DataListModel::displayText(const QByteArray &line)
{
    // 0x80-0x9F of Windows-1252; the five it leaves undefined stay Latin-1.
    static const char16_t cp1252[32] = {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
    };
    QString out(line.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (char ch : line) {
        const auto b = static_cast<unsigned char>(ch);
        *dst++ = (b >= 0x80 && b < 0xA0) ? QChar(cp1252[b - 0x80]) : QChar(b);
    }
    return out;
}

} // namespace kalvento
