#include "cli/terminal_keys.h"

#include <atomic>
#include <cerrno>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace kalvento::cli {

namespace {
// One terminal per process; the signal handlers reach it through these.
int g_fd = -1;
termios g_saved{};
termios g_raw{};
std::atomic<bool> g_applied{false};
static_assert(std::atomic<bool>::is_always_lock_free);
} // namespace

TerminalKeys::TerminalKeys(int fd)
{
    if (g_applied.load() || !isatty(fd))
        return;
    // tcgetpgrp fails for a terminal that is not our controlling one: no job control there
    const pid_t foreground = tcgetpgrp(fd);
    if (foreground != -1 && foreground != getpgrp())
        return;
    termios saved{};
    if (tcgetattr(fd, &saved) != 0)
        return;
    termios raw = saved;
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_cc[VMIN] = 0; // reads never wait
    raw.c_cc[VTIME] = 0;
    g_fd = fd;
    g_saved = saved;
    g_raw = raw;
    g_applied.store(true); // before the change, so a signal handler in between undoes it
    if (tcsetattr(fd, TCSANOW, &raw) != 0) {
        g_applied.store(false);
        g_fd = -1;
        return;
    }
    m_fd = fd;
    m_active = true;
}

TerminalKeys::~TerminalKeys()
{
    if (!m_active)
        return;
    restoreFromSignal();
    g_fd = -1;
}

TerminalKeys::Read TerminalKeys::read()
{
    if (!m_active)
        return Read::Nothing;
    bool escape = false;
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0)
            break;
        if (p.revents & (POLLHUP | POLLERR | POLLNVAL))
            return escape ? Read::Escape : Read::Closed;
        char buffer[64];
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) // readable yet nothing to read: the terminal is gone
            return escape ? Read::Escape : Read::Closed;
        escape = escape || holdsEscapeKey(QByteArrayView(buffer, n));
    }
    return escape ? Read::Escape : Read::Nothing;
}

void TerminalKeys::restoreFromSignal()
{
    if (g_applied.exchange(false) && g_fd >= 0)
        tcsetattr(g_fd, TCSANOW, &g_saved);
}

void TerminalKeys::reapplyFromSignal()
{
    if (g_fd >= 0 && !g_applied.exchange(true))
        tcsetattr(g_fd, TCSANOW, &g_raw);
}

} // namespace kalvento::cli
