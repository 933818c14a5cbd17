#include "documents/mes_file.h"

namespace kalvento {

QByteArray listText(const QList<QByteArray> &entries)
{
    qsizetype size = 0;
    for (const QByteArray &e : entries)
        size += e.size() + 2;
    QByteArray out;
    out.reserve(size);
    for (const QByteArray &e : entries) {
        out += e;
        out += "\r\n";
    }
    return out;
}

QByteArray mesFileBytes(const QList<QByteArray> &entries)
{
    return listText(entries) + "\r\n";
}

QList<QByteArray> parseMesFile(const QByteArray &bytes)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (bytes[i] != '\r')
            continue;
        if (i > start)
            lines << bytes.mid(start, i - start);
        if (i + 1 < n && bytes[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines << bytes.mid(start);
    return lines;
}

} // namespace kalvento
