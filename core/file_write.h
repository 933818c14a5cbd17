#pragma once
#include <QByteArray>
#include <QString>
#include <optional>

namespace kalvento {
// Writes a whole file through a temporary file in the same folder that is renamed
// over the target only when every byte is written: a failure never leaves a
// half-written file, nor destroys the file that was there. Where the user may not
// create files in the folder (a shared installation's program folder) but the
// file exists and is writable, the file itself is rewritten in place, every write
// checked: there a failure is reported, though the file may be left short.
// Returns the system's reason on failure, nothing on success.
std::optional<QString> writeWholeFile(const QString &path, const QByteArray &bytes);

// Reads a whole file; the system's reason on failure.
std::optional<QString> readWholeFile(const QString &path, QByteArray &bytes);
} // namespace kalvento
