#pragma once
// Whole writes to the standard streams, whatever the descriptor takes per call.

#include <QByteArrayView>
#include <QString>
#include <optional>

namespace kalvento::cli {

// Writes all bytes to fd; the system's reason when that fails.
std::optional<QString> writeAll(int fd, QByteArrayView bytes);

} // namespace kalvento::cli
