#include "tests/support/pty_pair.h"

#include <QFile>
#include <QTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

using kalvento::test::PtyPair;

namespace {

// Reads from a plain descriptor until count bytes came or 2 s passed.
QByteArray readFd(int fd, qsizetype count)
{
    QByteArray got;
    for (int i = 0; i < 200 && got.size() < count; ++i) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, 10) > 0 && (p.revents & POLLIN)) {
            char buffer[512];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            got.append(buffer, n);
        }
    }
    return got;
}

int openSlave(const PtyPair &pty)
{
    return ::open(QFile::encodeName(pty.slavePath()).constData(), O_RDWR | O_NOCTTY);
}

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

} // namespace

// The helper other tests stand on: raw bytes both ways, unplug, line settings.
class TestPtyPair : public QObject {
    Q_OBJECT
private slots:
    void bytesWrittenBeforeOpenArriveUnchanged()
    {
        PtyPair pty;
        QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
        QVERIFY(pty.slavePath().startsWith("/dev/pts/"));
        // Written before anyone but the pair holds the slave: no echo, no CR/LF change.
        QVERIFY(pty.write(allByteValues()));
        const int fd = openSlave(pty);
        QVERIFY(fd >= 0);
        QCOMPARE(readFd(fd, 256), allByteValues());
        QCOMPARE(pty.readFor(50), QByteArray());
        ::close(fd);
    }

    void readHelpersTakeWhatTheSlaveWrote()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        const int fd = openSlave(pty);
        QVERIFY(fd >= 0);
        const QByteArray sent("T4$kesa1\n\rrest");
        QCOMPARE(::write(fd, sent.constData(), size_t(sent.size())), ssize_t(sent.size()));
        QCOMPARE(pty.read(2), QByteArray("T4"));
        QCOMPARE(pty.readUntil("\n\r"), QByteArray("$kesa1\n\r"));
        QCOMPARE(pty.readFor(100), QByteArray("rest"));
        QCOMPARE(pty.read(1, 50), QByteArray()); // time-out gives what came: nothing
        ::close(fd);
    }

    void closingTheMasterHangsUpTheSlave()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        const int fd = openSlave(pty);
        QVERIFY(fd >= 0);
        pty.closeMaster();
        QVERIFY(!pty.masterOpen());
        pollfd p{fd, POLLIN, 0};
        QCOMPARE(::poll(&p, 1, 1000), 1);
        QVERIFY(p.revents & POLLHUP);
        QVERIFY(!pty.write("x", 10));
        ::close(fd);
    }

    void lineSettingsShowTheSlaveSpeed()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        const int fd = openSlave(pty);
        QVERIFY(fd >= 0);
        termios t{};
        QCOMPARE(::tcgetattr(fd, &t), 0);
        cfsetispeed(&t, B38400);
        cfsetospeed(&t, B38400);
        QCOMPARE(::tcsetattr(fd, TCSANOW, &t), 0);
        QCOMPARE(pty.baudRate(), 38400);
        ::close(fd);
    }
};

QTEST_GUILESS_MAIN(TestPtyPair)
#include "test_pty_pair.moc"
