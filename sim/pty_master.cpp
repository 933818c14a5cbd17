#include "sim/pty_master.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace kalvento::sim {

namespace {

QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

int dataBitsOf(tcflag_t cflag)
{
    switch (cflag & CSIZE) {
    case CS5: return 5;
    case CS6: return 6;
    case CS7: return 7;
    default: return 8;
    }
}

} // namespace

int baudOf(speed_t speed)
{
    switch (speed) {
    case B50: return 50;
    case B75: return 75;
    case B110: return 110;
    case B134: return 134;
    case B150: return 150;
    case B200: return 200;
    case B300: return 300;
    case B600: return 600;
    case B1200: return 1200;
    case B1800: return 1800;
    case B2400: return 2400;
    case B4800: return 4800;
    case B9600: return 9600;
    case B19200: return 19200;
    case B38400: return 38400;
    case B57600: return 57600;
    case B115200: return 115200;
    case B230400: return 230400;
    default: return 0;
    }
}

PtyMaster::~PtyMaster()
{
    for (int fd : {m_watch, m_slave, m_master}) {
        if (fd >= 0)
            ::close(fd);
    }
}

bool PtyMaster::open(QString *error)
{
    int master = -1;
    int slave = -1;
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    cfsetspeed(&raw, B9600);
    raw.c_cflag |= CREAD | CLOCAL;
    if (::openpty(&master, &slave, name, &raw, nullptr) != 0) {
        *error = "cannot create a pseudo-terminal: " + systemReason();
        return false;
    }
    m_master = master;
    m_slave = slave;
    m_slavePath = QString::fromLocal8Bit(name);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);
    const int packetMode = 1;
    ::ioctl(master, TIOCPKT, &packetMode);

    m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_watch < 0 || ::inotify_add_watch(m_watch, name, IN_OPEN | IN_CLOSE) < 0) {
        *error = "cannot watch " + m_slavePath + " for the program's open and close: " + systemReason();
        return false;
    }
    return true;
}

void PtyMaster::takeWatchEvents()
{
    // One holder at a time opens and closes in turn, so no two events in a row are
    // the same and inotify merges none of them.
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_watch, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + e->len);
            if (e->mask & IN_OPEN) {
                if (m_holders++ == 0)
                    ++m_openings;
            } else if ((e->mask & IN_CLOSE) && m_holders > 0) {
                --m_holders;
            }
        }
    }
}

bool PtyMaster::slaveOpen()
{
    takeWatchEvents();
    return m_holders > 0;
}

quint64 PtyMaster::openings()
{
    takeWatchEvents();
    return m_openings;
}

QByteArray PtyMaster::read(int timeoutMs)
{
    for (;;) {
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLIN))
            return {};
        char buffer[4097];
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            return {};
        // Packet mode: a first byte 0 carries data, any other is a notice alone;
        // data may wait behind a notice.
        if (buffer[0] == TIOCPKT_DATA)
            return QByteArray(buffer + 1, n - 1);
        if (buffer[0] & TIOCPKT_FLUSHREAD)
            ++m_inputFlushes;
        timeoutMs = 0;
    }
}

qsizetype PtyMaster::write(const QByteArray &data, int timeoutMs)
{
    pollfd p{m_master, POLLOUT, 0};
    if (::poll(&p, 1, timeoutMs) <= 0 || !(p.revents & POLLOUT))
        return 0;
    const ssize_t n = ::write(m_master, data.constData(), size_t(data.size()));
    if (n < 0)
        return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
    return n;
}

LineSettings PtyMaster::lineSettings() const
{
    LineSettings settings;
    termios t{};
    // Linux answers for the slave when asked through the master.
    if (::tcgetattr(m_master, &t) != 0)
        return settings;
    settings.baud = baudOf(cfgetospeed(&t));
    settings.dataBits = dataBitsOf(t.c_cflag);
    settings.stopBits = (t.c_cflag & CSTOPB) ? 2 : 1;
    settings.xonXoff = (t.c_iflag & (IXON | IXOFF)) != 0;
    return settings;
}

void PtyMaster::discardUnread()
{
    ::tcflush(m_slave, TCIFLUSH);
}

int PtyMaster::unread() const
{
    int count = 0;
    return ::ioctl(m_slave, FIONREAD, &count) == 0 ? count : 0;
}

void PtyMaster::hangUp()
{
    for (int *fd : {&m_slave, &m_master}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

} // namespace kalvento::sim
