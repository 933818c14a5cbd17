#include "tests/support/pty_pair.h"
#include "sim/pty_master.h"

#include <QElapsedTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace kalvento::test {

namespace {

QString systemReason() { return QString::fromLocal8Bit(std::strerror(errno)); }

int remaining(const QElapsedTimer &clock, int timeoutMs)
{
    const qint64 left = timeoutMs - clock.elapsed();
    return left > 0 ? int(left) : 0;
}

} // namespace

PtyPair::PtyPair()
{
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    cfsetispeed(&raw, B9600);
    cfsetospeed(&raw, B9600);
    if (::openpty(&m_master, &m_slave, name, &raw, nullptr) != 0) {
        m_error = QStringLiteral("openpty: ") + systemReason();
        m_master = m_slave = -1;
        return;
    }
    ::fcntl(m_master, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_slave, F_SETFD, FD_CLOEXEC);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_slavePath = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair()
{
    closeMaster();
    releaseSlave();
}

bool PtyPair::write(const QByteArray &data, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    qsizetype done = 0;
    while (done < data.size()) {
        if (m_master < 0)
            return false;
        const ssize_t n = ::write(m_master, data.constData() + done, size_t(data.size() - done));
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return false;
        pollfd p{m_master, POLLOUT, 0};
        const int left = remaining(clock, timeoutMs);
        if (left == 0 || ::poll(&p, 1, left) <= 0)
            return false;
    }
    return true;
}

QByteArray PtyPair::readAvailable()
{
    QByteArray got;
    if (m_master < 0)
        return got;
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n > 0) {
            got.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        return got; // EAGAIN: nothing more now; EIO: no slave open
    }
}

QByteArray PtyPair::read(qsizetype count, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray got;
    while (m_master >= 0 && got.size() < count) {
        char buffer[4096];
        const size_t want = size_t(qMin<qsizetype>(count - got.size(), qsizetype(sizeof buffer)));
        const ssize_t n = ::read(m_master, buffer, want);
        if (n > 0) {
            got.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        pollfd p{m_master, POLLIN, 0};
        const int left = remaining(clock, timeoutMs);
        if (left == 0)
            break;
        // With no slave open the master polls as hung up: wait in small steps.
        if (::poll(&p, 1, qMin(left, 20)) < 0 && errno != EINTR)
            break;
        if (p.revents & (POLLHUP | POLLERR))
            ::usleep(1000);
    }
    return got;
}

QByteArray PtyPair::readUntil(const QByteArray &needle, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray got;
    while (m_master >= 0) {
        // One byte at a time, so nothing after the needle is taken away.
        got += read(1, remaining(clock, timeoutMs));
        if (got.endsWith(needle) || remaining(clock, timeoutMs) == 0)
            break;
    }
    return got;
}

QByteArray PtyPair::readFor(int ms)
{
    QElapsedTimer clock;
    clock.start();
    QByteArray got;
    while (m_master >= 0) {
        got += readAvailable();
        const int left = remaining(clock, ms);
        if (left == 0)
            break;
        pollfd p{m_master, POLLIN, 0};
        ::poll(&p, 1, qMin(left, 20));
        if (p.revents & (POLLHUP | POLLERR))
            ::usleep(1000);
    }
    return got;
}

bool PtyPair::lineSettings(termios *out) const
{
    const int fd = m_master >= 0 ? m_master : m_slave;
    return fd >= 0 && ::tcgetattr(fd, out) == 0;
}

int PtyPair::baudRate() const
{
    termios t{};
    if (!lineSettings(&t))
        return 0;
    return sim::baudOf(cfgetispeed(&t));
}

void PtyPair::closeMaster()
{
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

void PtyPair::releaseSlave()
{
    if (m_slave >= 0) {
        ::close(m_slave);
        m_slave = -1;
    }
}

} // namespace kalvento::test
