#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace kalvento {

// Why a whole-file write failed, and what became of the file that was there.
struct WriteFailure {
    enum class Existing {
        Unchanged, // never touched: a new file was to replace it, or there was none
        Restored,  // written in place, the write failed, the old content is back
        Damaged,   // written in place and the old content could not be put back
    };
    QString reason; // the system's
    Existing existing = Existing::Unchanged;
};

// Writes a whole file through a temporary file in the same folder that is renamed
// over the target only when every byte is written: a failure never leaves a
// half-written file, nor destroys the file that was there. Where the user may not
// create files in the folder (a shared installation's program folder) but the
// file exists and is writable, the file itself is rewritten in place, every write
// checked; its old content is kept first (in memory, or for a large file in a
// copy in the temporary folder) and written back when the new one fails.
// Nothing on success.
std::optional<WriteFailure> writeWholeFile(const QString &path, const QByteArray &bytes);

// The sentence a message about a failed write ends with: what became of the
// file that was there.
QString existingFileNote(const WriteFailure &failure);

// Reads a whole file; the system's reason on failure.
std::optional<QString> readWholeFile(const QString &path, QByteArray &bytes);

// Files up to this size are kept in memory while they are rewritten in place.
constexpr qint64 kKeptInMemoryBytes = 64 * 1024 * 1024;

} // namespace kalvento
