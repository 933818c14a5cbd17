#include "slave_client.h"

#include <QDeadlineTimer>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace kalvento::test {

namespace {

speed_t speedOf(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 9600: return B9600;
    case 38400: return B38400;
    default: return B19200;
    }
}

} // namespace

bool SlaveClient::open(const QString &device, const Line &line)
{
    close();
    m_fd = ::open(device.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        m_error = device + ": " + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    termios t{};
    ::tcgetattr(m_fd, &t);
    cfmakeraw(&t);
    cfsetspeed(&t, speedOf(line.baud));
    t.c_cflag |= CREAD | CLOCAL;
    t.c_cflag = line.stopBits == 2 ? (t.c_cflag | CSTOPB) : (t.c_cflag & ~CSTOPB);
    t.c_iflag = line.xonXoff ? (t.c_iflag | IXON | IXOFF) : (t.c_iflag & ~(IXON | IXOFF));
    if (::tcsetattr(m_fd, TCSANOW, &t) != 0) {
        m_error = device + ": " + QString::fromLocal8Bit(std::strerror(errno));
        close();
        return false;
    }
    return true;
}

void SlaveClient::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

bool SlaveClient::write(const QByteArray &data)
{
    qsizetype at = 0;
    QDeadlineTimer deadline(5000);
    while (at < data.size() && !deadline.hasExpired()) {
        const ssize_t n = ::write(m_fd, data.constData() + at, size_t(data.size() - at));
        if (n > 0)
            at += n;
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else
            ::usleep(1000);
    }
    return at == data.size();
}

void SlaveClient::discardInput()
{
    ::tcflush(m_fd, TCIFLUSH);
}

QByteArray SlaveClient::read(qsizetype count, int timeoutMs)
{
    return collect(count, timeoutMs);
}

bool SlaveClient::waitForHangUp(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && (p.revents & (POLLHUP | POLLERR)))
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

QByteArray SlaveClient::readFor(int ms)
{
    return collect(-1, ms);
}

QByteArray SlaveClient::collect(qsizetype count, int timeoutMs)
{
    QByteArray got;
    QDeadlineTimer deadline(timeoutMs);
    while (count < 0 || got.size() < count) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        pollfd p{m_fd, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0)
            continue;
        char buffer[4096];
        const qsizetype wanted = count < 0 ? qsizetype(sizeof buffer) : std::min<qsizetype>(sizeof buffer, count - got.size());
        const ssize_t n = ::read(m_fd, buffer, size_t(wanted));
        if (n > 0)
            got.append(buffer, n);
    }
    return got;
}

} // namespace kalvento::test
