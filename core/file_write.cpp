#include "core/file_write.h"

#include <QFile>
#include <QSaveFile>

namespace kalvento {

std::optional<QString> writeWholeFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    // Without the right to create the temporary file, the existing file is
    // opened, emptied and written directly.
    file.setDirectWriteFallback(true);
    // Unbuffered, so that a short write shows here and not as a commit that
    // reports success over a truncated file (disk full, file size limit).
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return file.errorString();
    // A short write is retried: the retry fails with the system's reason.
    for (qint64 written = 0; written < bytes.size();) {
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return reason;
        }
        written += n;
    }
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

std::optional<QString> readWholeFile(const QString &path, QByteArray &bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    bytes = std::move(data);
    return std::nullopt;
}

} // namespace kalvento
