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

} // namespace kalvento::cli
