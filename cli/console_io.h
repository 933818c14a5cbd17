#pragma once
// Whole writes to the standard streams, whatever the descriptor takes per call.

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kalvento::cli {

// Sets the standard streams up for the tool, before anything is written: bytes go
// out as they are (no line-end translation), a closed pipe is a write error.
void prepareStandardStreams();

// Writes all bytes to fd; the system's reason when that fails.
std::optional<QString> writeAll(int fd, QByteArrayView bytes);

} // namespace kalvento::cli
