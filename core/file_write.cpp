#include "core/file_write.h"

#include "core/system_reason.h"

#include <QFile>
#include <QScopeGuard>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>

namespace kalvento {

namespace {

// The system's reason in German (Qt passes the C library's text on).
QString reasonOf(const QFileDevice &file) { return germanSystemReason(file.errorString()); }

// Writes bytes from offset on, every write checked; a short write is retried,
// and the retry fails with the system's reason. done: how many were written.
std::optional<QString> writeFrom(QFileDevice &file, qint64 offset, const char *data, qint64 size,
                                 qint64 *done = nullptr)
{
    qint64 written = 0;
    const auto count = qScopeGuard([&] {
        if (done)
            *done = written;
    });
    if (!file.seek(offset))
        return reasonOf(file);
    while (written < size) {
        const qint64 n = file.write(data + written, size - written);
        if (n <= 0)
            return reasonOf(file);
        written += n;
    }
    return std::nullopt;
}

// The old content of a file rewritten in place: in memory, or in a copy.
class KeptContent {
public:
    std::optional<QString> keep(QFile &file)
    {
        const qint64 size = file.size();
        if (size <= kKeptInMemoryBytes) {
            m_bytes = file.readAll();
            if (file.error() != QFileDevice::NoError || m_bytes.size() != size)
                return reasonOf(file);
            return std::nullopt;
        }
        m_copy = std::make_unique<QTemporaryFile>();
        if (!m_copy->open())
            return reasonOf(*m_copy);
        QByteArray chunk;
        while (!(chunk = file.read(1 << 20)).isEmpty())
            if (m_copy->write(chunk) != chunk.size())
                return reasonOf(*m_copy);
        if (file.error() != QFileDevice::NoError)
            return reasonOf(file);
        if (m_copy->size() != size || !m_copy->flush())
            return reasonOf(*m_copy);
        return std::nullopt;
    }

    // Puts the old content back where the failed write reached (its first
    // `touched` bytes; the rest was never written over) and the old length.
    bool restore(QFile &file, qint64 touched)
    {
        const qint64 size = m_copy ? m_copy->size() : m_bytes.size();
        const qint64 back = std::min(touched, size);
        if (!m_copy) {
            if (writeFrom(file, 0, m_bytes.constData(), back))
                return false;
        } else {
            if (!m_copy->seek(0) || !file.seek(0))
                return false;
            for (qint64 copied = 0; copied < back;) {
                const QByteArray chunk = m_copy->read(std::min<qint64>(1 << 20, back - copied));
                if (chunk.isEmpty() || file.write(chunk) != chunk.size())
                    return false;
                copied += chunk.size();
            }
        }
        return file.resize(size) && file.flush();
    }

private:
    QByteArray m_bytes;
    std::unique_ptr<QTemporaryFile> m_copy;
};

// The file itself rewritten: the new bytes over the old ones, then cut to their
// length. The old bytes stay allocated until the new ones are whole, so putting
// them back needs no room the disk might not have.
std::optional<WriteFailure> writeInPlace(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered))
        return WriteFailure{reasonOf(file)};
    KeptContent old;
    if (const auto reason = old.keep(file))
        return WriteFailure{QStringLiteral("Der alte Inhalt der Datei kann nicht gesichert werden (%1); "
                                           "sie wird daher nicht überschrieben.")
                                .arg(*reason)};
    qint64 touched = 0;
    std::optional<QString> reason = writeFrom(file, 0, bytes.constData(), bytes.size(), &touched);
    if (!reason && !file.resize(bytes.size()))
        reason = reasonOf(file);
    if (!reason && !file.flush())
        reason = reasonOf(file);
    if (!reason)
        return std::nullopt;
    const bool restored = old.restore(file, touched);
    return WriteFailure{*reason, restored ? WriteFailure::Existing::Restored : WriteFailure::Existing::Damaged};
}

} // namespace

std::optional<WriteFailure> writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Unbuffered, so that a short write shows here and not as a commit that
    // reports success over a truncated file (disk full, file size limit).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        // Without the right to create the temporary file beside it, an existing
        // file this user may write is rewritten in place.
        const QFileInfo info(path);
        if (info.isFile() && info.isWritable() && !QFileInfo(info.absolutePath()).isWritable())
            return writeInPlace(path, bytes);
        return WriteFailure{reasonOf(file)};
    }
    if (const auto reason = writeFrom(file, 0, bytes.constData(), bytes.size())) {
        file.cancelWriting();
        return WriteFailure{*reason};
    }
    if (!file.commit())
        return WriteFailure{reasonOf(file)};
    return std::nullopt;
}

QString existingFileNote(const WriteFailure &failure)
{
    switch (failure.existing) {
    case WriteFailure::Existing::Restored:
        return QStringLiteral("Die vorhandene Datei wurde an Ort und Stelle überschrieben; ihr alter Inhalt ist "
                              "wiederhergestellt.");
    case WriteFailure::Existing::Damaged:
        return QStringLiteral("Die vorhandene Datei wurde an Ort und Stelle überschrieben, und ihr alter Inhalt "
                              "konnte nicht wiederhergestellt werden: Sie ist jetzt unvollständig.");
    case WriteFailure::Existing::Unchanged:
        break;
    }
    return QStringLiteral("Eine vorhandene Datei dieses Namens bleibt unverändert.");
}

std::optional<QString> readWholeFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return reasonOf(file);
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return reasonOf(file);
    bytes = std::move(data);
    return std::nullopt;
}

} // namespace kalvento
