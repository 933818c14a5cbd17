#pragma once
// Whole writes to the standard streams, whatever the descriptor takes per call,
// and whole reads of standard input.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kalvento::cli {

// Writes all bytes to fd; the system's reason when that fails.
std::optional<QString> writeAll(int fd, QByteArrayView bytes);

// Reads fd to its end into bytes; the system's reason when that fails.
std::optional<QString> readAll(int fd, QByteArray &bytes);

} // namespace kalvento::cli
