#include "documents/data_list_model.h"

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

namespace {

// 0x80-0x9F of Windows-1252; the five it leaves undefined stay Latin-1.
constexpr char16_t kCp1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

inline QChar character(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? QChar(kCp1252[b - 0x80]) : QChar(b);
}

} // namespace

QString DataListModel::displayText(const QByteArray &line)
{
    QString out(line.size(), Qt::Uninitialized);
    QChar *dst = out.data();
    for (char ch : line)
        *dst++ = character(static_cast<unsigned char>(ch));
    return out;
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
            *dst++ = character(b);
    }
    if (cut)
        *dst = QChar(char16_t(0x2026)); // …
    return out;
}

} // namespace kalvento
