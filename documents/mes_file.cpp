#include "documents/mes_file.h"

#include <cstring>

namespace kalvento {

QByteArray listText(const QList<QByteArray> &entries)
{
    qsizetype size = 0;
    for (const QByteArray &e : entries)
        size += e.size() + 2;
    QByteArray out;
    // Two spare bytes: the file's closing CR LF then needs no second copy.
    out.reserve(size + 2);
    out.resize(size);
    char *dst = out.data();
    for (const QByteArray &e : entries) {
        std::memcpy(dst, e.constData(), e.size());
        dst += e.size();
        *dst++ = '\r';
        *dst++ = '\n';
    }
    return out;
}

QByteArray mesFileBytes(const QList<QByteArray> &entries)
{
    QByteArray out = listText(entries);
    out += "\r\n";
    return out;
}

QByteArray mesFileBytes(LineStore entries)
{
    QByteArray out = entries.takeText();
    out.reserve(out.size() + 2); // in place: appending to a full array would copy it
    out += "\r\n";
    return out;
}

LineStore readMesEntries(const QByteArray &bytes)
{
    // The store's text is the entries each followed by CR LF, about the file's own
    // size: reserved once, it is filled without a copy of each entry of its own.
    const char *const begin = bytes.constData();
    const char *const end = begin + bytes.size();
    qsizetype terminators = 0;
    for (const char *p = begin; (p = static_cast<const char *>(std::memchr(p, '\r', end - p))); ++p)
        ++terminators;

    LineStore entries;
    entries.reserve(terminators + 1, bytes.size() + terminators + 2);
    const char *start = begin;
    while (start < end) {
        const char *cr = static_cast<const char *>(std::memchr(start, '\r', end - start));
        const char *lineEnd = cr ? cr : end;
        if (lineEnd > start)
            entries.append(QByteArrayView(start, lineEnd - start));
        if (!cr)
            break;
        start = (cr + 1 < end && cr[1] == '\n') ? cr + 2 : cr + 1;
    }
    return entries;
}

QList<QByteArray> parseMesFile(const QByteArray &bytes)
{
    return readMesEntries(bytes).toList();
}

} // namespace kalvento
