#pragma once
// Whole writes to the standard streams, whatever the descriptor takes per call,
// and whole reads of standard input.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kalvento::cli {

// Sets the standard streams up for the tool, before anything is written: bytes go
// out as they are (no line-end translation), a closed pipe or a file past the
// size limit is a write error.
void prepareStandardStreams();

// Writes all bytes to fd; the system's reason when that fails.
std::optional<QString> writeAll(int fd, QByteArrayView bytes);

// Reads fd to its end into bytes; the system's reason when that fails.
std::optional<QString> readAll(int fd, QByteArray &bytes);

} // namespace kalvento::cli
