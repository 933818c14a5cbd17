#include "core/system_reason.h"

#include <QFile>
#include <QHash>
#include <QtEndian>

#include <cerrno>
#include <cstring>

namespace kalvento {

namespace {

// A gettext message catalogue (.mo): the original and the translated texts, each
// a table of (length, offset) pairs, in the file's byte order.
QHash<QByteArray, QByteArray> readCatalogue(const QString &path)
{
    QHash<QByteArray, QByteArray> texts;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return texts;
    const QByteArray data = file.readAll();
    const auto word = [&](qsizetype at, bool swapped, bool &ok) -> quint32 {
        if (at < 0 || at + 4 > data.size()) {
            ok = false;
            return 0;
        }
        quint32 v;
        std::memcpy(&v, data.constData() + at, 4);
        return swapped ? qbswap(v) : v;
    };
    bool ok = true;
    const quint32 magic = word(0, false, ok);
    if (!ok || (magic != 0x950412de && magic != 0xde120495))
        return texts;
    const bool swapped = magic == 0xde120495;
    const quint32 count = word(8, swapped, ok);
    const quint32 originals = word(12, swapped, ok);
    const quint32 translations = word(16, swapped, ok);
    const auto text = [&](quint32 table, quint32 i) -> QByteArray {
        const quint32 length = word(qsizetype(table) + 8 * qsizetype(i), swapped, ok);
        const quint32 offset = word(qsizetype(table) + 8 * qsizetype(i) + 4, swapped, ok);
        if (!ok || qsizetype(offset) + qsizetype(length) > data.size()) {
            ok = false;
            return QByteArray();
        }
        return data.mid(offset, length);
    };
    for (quint32 i = 0; ok && i < count; ++i) {
        QByteArray original = text(originals, i);
        QByteArray translated = text(translations, i);
        if (ok && !original.isEmpty() && !translated.isEmpty())
            texts.insert(std::move(original), std::move(translated));
    }
    return texts;
}

const QHash<QByteArray, QByteArray> &libcCatalogue()
{
    static const QHash<QByteArray, QByteArray> catalogue =
        readCatalogue(QStringLiteral("/usr/share/locale/de/LC_MESSAGES/libc.mo"));
    return catalogue;
}

// The C library's message for an error number as written, in no locale's words.
const char *englishText(int error)
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 32))
    return strerrordesc_np(error);
#else
    return std::strerror(error);
#endif
}

constexpr int kLastErrorNumber = 200;

} // namespace

QString libcGermanText(const char *englishMessage)
{
    if (!englishMessage)
        return QString();
    return QString::fromUtf8(libcCatalogue().value(QByteArray(englishMessage)));
}

QString germanSystemReason(int error)
{
    switch (error) {
    case ENODEV:
    case ENXIO:
        return QStringLiteral("kein solches Gerät");
    case EACCES:
    case EPERM:
        return QStringLiteral("keine Berechtigung");
    case EBUSY:
        return QStringLiteral("von einem anderen Programm belegt");
    case EIO:
        return QStringLiteral("Eingabe-/Ausgabefehler: das Gerät antwortet nicht oder wurde getrennt");
    case ENOSPC:
        return QStringLiteral("kein Platz mehr auf dem Datenträger");
#ifdef EDQUOT // disk quotas: not on Windows
    case EDQUOT:
        return QStringLiteral("der Speicherplatz dieses Benutzers ist aufgebraucht");
#endif
    case EROFS:
        return QStringLiteral("der Datenträger ist schreibgeschützt");
    case EFBIG:
        return QStringLiteral("die Datei würde zu groß");
    default:
        break;
    }
    const char *english = englishText(error);
    if (const QString german = libcGermanText(english); !german.isEmpty())
        return german;
    return english ? QString::fromLocal8Bit(english) : QStringLiteral("Fehler %1").arg(error);
}

QString germanSystemReason(const QString &systemText)
{
    // Qt passes the C library's text on as the locale gives it.
    for (int error = 1; error <= kLastErrorNumber; ++error) {
        const char *english = englishText(error);
        if (!english || std::strncmp(english, "Unknown error", 13) == 0)
            continue;
        if (systemText == QLatin1String(english) || systemText == QString::fromLocal8Bit(std::strerror(error)))
            return germanSystemReason(error);
    }
    return systemText;
}

} // namespace kalvento
