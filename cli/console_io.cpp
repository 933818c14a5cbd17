#include "cli/console_io.h"

#include "core/system_reason.h"

#include <cerrno>
#include <unistd.h>

namespace kalvento::cli {

std::optional<QString> writeAll(int fd, QByteArrayView bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return germanSystemReason(errno);
        }
        done += n;
    }
    return std::nullopt;
}

std::optional<QString> readAll(int fd, QByteArray &bytes)
{
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return QString::fromLocal8Bit(std::strerror(errno));
        }
        if (n == 0)
            return std::nullopt;
        bytes.append(buffer, n);
    }
}

} // namespace kalvento::cli
