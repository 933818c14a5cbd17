#include "platform/serial_port.h"
#include "tests/support/idle_wake_ups.h"
#include "tests/support/pty_pair.h"
#include "tests/support/unprivileged.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <functional>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace kalvento;
using test::PtyPair;

namespace {

QByteArray allByteValues()
{
    QByteArray bytes;
    for (int i = 0; i < 256; ++i)
        bytes.append(char(i));
    return bytes;
}

// Polls the control the way the receiver does (CommEvent, then Input) without
// running events, until count bytes came or the time ran out. Fails the test when
// one input() gives more than one character or CommEvent reports anything but 0/2.
QByteArray receive(SerialPortControl &control, qsizetype count, int timeoutMs = 5000)
{
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    while (got.size() < count && clock.elapsed() < timeoutMs) {
        const int event = control.commEvent();
        if (event != 0 && event != comm_event::Receive) {
            qWarning("unexpected CommEvent %d", event);
            return got + "<event>";
        }
        const QByteArray chunk = control.input();
        if (chunk.size() > 1) {
            qWarning("input() gave %lld characters", qint64(chunk.size()));
            return got + "<chunk>";
        }
        if (chunk.isEmpty())
            QThread::usleep(200);
        got += chunk;
    }
    return got;
}

// A lock file of the device in the shared lock folder, as QSerialPort writes it,
// naming a process that has ended; removed again at the end of the test.
struct LeftOverLock {
    explicit LeftOverLock(const QString &device)
    {
        const pid_t child = ::fork();
        if (child == 0)
            ::_exit(0);
        ::waitpid(child, nullptr, 0);
        pid = child;
        path = QStringLiteral("/var/lock/LCK..") + device.mid(5).replace(QLatin1Char('/'), QLatin1Char('_'));
        QFile file(path);
        written = QFileInfo(path).dir().exists() && file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
                  && file.write(QByteArray::number(pid) + "\nkalvento\n" + QSysInfo::machineHostName().toUtf8() + "\n") > 0;
    }
    ~LeftOverLock()
    {
        if (written)
            QFile::remove(path);
    }
    bool isValid() const { return written; }

    qint64 pid = 0;
    QString path;
    bool written = false;
};

// Expects call to throw SerialError whose message contains every one of parts.
void expectError(const std::function<void()> &call, const QStringList &parts)
{
    try {
        call();
    } catch (const SerialError &error) {
        for (const QString &part : parts)
            QVERIFY2(error.message().contains(part), qPrintable(error.message() + " lacks " + part));
        // the system's reason stands in German too, whatever the locale
        for (const char *english : {"No such", "Permission", "denied", "locking", "Input/output", "Resource",
                                    "not open", "error"})
            QVERIFY2(!error.message().contains(QLatin1String(english)), qPrintable(error.message()));
        return;
    }
    QFAIL("no SerialError");
}

struct OpenPty {
    PtyPair pty;
    SerialPortControl control{QString()};
    OpenPty()
    {
        control.setDevicePath(pty.slavePath());
        control.setPortOpen(true);
    }
};

} // namespace

class TestSerialPort : public QObject {
    Q_OBJECT
private slots:
    void openAndCloseThroughTheDevicePath()
    {
        PtyPair pty;
        QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
        SerialPortControl control{QString()};
        control.setDevicePath(pty.slavePath());
        QVERIFY(!control.portOpen());
        control.setPortOpen(true);
        QVERIFY(control.portOpen());
        QCOMPARE(control.deviceName(), pty.slavePath());
        QVERIFY(control.isPseudoTerminal());
        QCOMPARE(control.commEvent(), 0);
        control.setPortOpen(false);
        QVERIFY(!control.portOpen());
        control.setPortOpen(false); // closing a closed port is harmless
        // The lock is released: it opens again.
        control.setPortOpen(true);
        QVERIFY(control.portOpen());
        control.setPortOpen(true); // already open: stays open
        QVERIFY(control.portOpen());
    }

    void openByComNumberThroughTheLink()
    {
        PtyPair pty;
        QVERIFY(pty.isValid());
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath("ports"));
        QVERIFY(QFile::link(pty.slavePath(), folder.filePath("ports/COM3")));
        SerialPortControl control(folder.path());
        control.setCommPort(3);
        QCOMPARE(control.commPort(), 3);
        control.setPortOpen(true);
        QCOMPARE(control.deviceName(), pty.slavePath());
        QCOMPARE(control.portLabel(), QStringLiteral("COM3 (%1)").arg(pty.slavePath()));
        QVERIFY(pty.write("x"));
        QCOMPARE(receive(control, 1), QByteArray("x"));
    }

    void inputGivesEveryByteValueOneByOne()
    {
        OpenPty port;
        // Twice, so that a byte value is also seen after itself.
        const QByteArray sent = allByteValues() + allByteValues();
        QVERIFY(port.pty.write(sent));
        QCOMPARE(receive(port.control, sent.size()), sent);
        QCOMPARE(port.control.input(), QByteArray());
        QCOMPARE(port.control.commEvent(), comm_event::Receive); // keeps its value
    }

    void inputKeepsBytesWrittenBeforeAndAcrossChunks()
    {
        OpenPty port;
        QByteArray sent;
        for (int chunk = 0; chunk < 50; ++chunk) {
            const QByteArray piece = QByteArray::number(chunk) + "\x1a\r\n\xff";
            sent += piece;
            QVERIFY(port.pty.write(piece));
            if (chunk % 10 == 0)
                QThread::msleep(5);
        }
        QCOMPARE(receive(port.control, sent.size()), sent);
    }

    void readyCharactersAndInputShareOneSequence()
    {
        // The receive loop takes what the control holds ready directly and calls
        // input() when nothing is: both must hand out the same bytes, none twice.
        OpenPty port;
        const QByteArray sent = allByteValues() + allByteValues();
        QVERIFY(port.pty.write(sent));
        QByteArray got;
        QElapsedTimer clock;
        clock.start();
        while (got.size() < sent.size() && clock.elapsed() < 5000) {
            if (port.control.byteWaiting() && got.size() % 3 != 0)
                got += port.control.takeByte();
            else if (port.control.commEvent() == comm_event::Receive)
                got += port.control.input();
        }
        QCOMPARE(got, sent);
        QVERIFY(!port.control.byteWaiting());
    }

    void commEventFollowsTheData()
    {
        OpenPty port;
        QCOMPARE(port.control.commEvent(), 0);
        QCOMPARE(port.control.input(), QByteArray());
        QCOMPARE(port.control.commEvent(), 0);

        QVERIFY(port.pty.write("ab"));
        QTRY_COMPARE(port.control.commEvent(), comm_event::Receive);
        QCOMPARE(port.control.input(), QByteArray("a"));
        QCOMPARE(port.control.commEvent(), comm_event::Receive);
        QCOMPARE(port.control.input(), QByteArray("b"));
        // Emptied: the event stays 2, there is simply nothing to read.
        QCOMPARE(port.control.commEvent(), comm_event::Receive);
        QCOMPARE(port.control.input(), QByteArray());
        // The end-of-file character is data; the control never reports 7 by itself.
        QVERIFY(port.pty.write("\x1a"));
        QCOMPARE(receive(port.control, 1), QByteArray("\x1a"));
        QCOMPARE(port.control.commEvent(), comm_event::Receive);

        // A new open starts without an event.
        port.control.setPortOpen(false);
        port.control.setPortOpen(true);
        QCOMPARE(port.control.commEvent(), 0);
    }

    void outputArrivesExactly_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QString>("settings");
        QTest::newRow("closing command") << QByteArray("$kesa1\n\r") << "9600,n,8,1";
        QTest::newRow("start command") << QByteArray("T4") << "9600,n,8,1";
        QTest::newRow("every byte value") << allByteValues() << "38400,n,8,1";
        QTest::newRow("4 KB at 1200 baud") << QByteArray(4096, 'k') << "1200,n,7,2";
        QTest::newRow("nothing") << QByteArray() << "9600,n,8,1";
    }
    void outputArrivesExactly()
    {
        QFETCH(QByteArray, data);
        QFETCH(QString, settings);
        OpenPty port;
        port.control.setSettings(settings);
        port.control.output(data);
        // Discarding the unsent characters right after never cuts a command short.
        port.control.setOutBufferCount(0);
        port.control.setPortOpen(false);
        QCOMPARE(port.pty.read(data.size()), data);
        QCOMPARE(port.pty.readFor(50), QByteArray());
    }

    void inBufferCountZeroDiscardsUnreadInput()
    {
        OpenPty port;
        QVERIFY(port.pty.write("old1"));
        QCOMPARE(receive(port.control, 1), QByteArray("o")); // "ld1" now waits in the control
        QVERIFY(port.pty.write("old2"));                    // and this in the system's queue
        QThread::msleep(100);
        QVERIFY(port.control.byteWaiting());
        port.control.setInBufferCount(0);
        QVERIFY(!port.control.byteWaiting());
        QCOMPARE(port.control.input(), QByteArray());
        QVERIFY(port.pty.write("new"));
        QCOMPARE(receive(port.control, 3), QByteArray("new"));
        QCOMPARE(receive(port.control, 1, 100), QByteArray());
        port.control.setInBufferCount(5); // only 0 has a meaning
        port.control.setOutBufferCount(5);
    }

    void settingsReachTheLine()
    {
        OpenPty port;
        termios line{};
        port.control.setSettings("1200,n,8,1");
        QCOMPARE(port.pty.baudRate(), 1200);
        port.control.setSettings("38400,n,8,2");
        QCOMPARE(port.pty.baudRate(), 38400);
        QVERIFY(port.pty.lineSettings(&line));
        QVERIFY(line.c_cflag & CSTOPB);
        QCOMPARE(port.control.settings(), QStringLiteral("38400,n,8,2"));

        port.control.setHandshaking(1);
        QVERIFY(port.pty.lineSettings(&line));
        QVERIFY((line.c_iflag & IXON) && (line.c_iflag & IXOFF));
        QCOMPARE(port.control.handshaking(), 1);
        port.control.setHandshaking(0);
        QVERIFY(port.pty.lineSettings(&line));
        QVERIFY(!(line.c_iflag & (IXON | IXOFF)));

        // A pty has no 7-bit line and no modem lines: accepted there, and recorded.
        port.control.setSettings("1200,n,7,2");
        QCOMPARE(port.control.settings(), QStringLiteral("1200,n,7,2"));
        QCOMPARE(port.pty.baudRate(), 1200);
        port.control.setRTSEnable(false);
        port.control.setDTREnable(true);
        QCOMPARE(port.control.rtsEnable(), std::optional<bool>(false));
        QCOMPARE(port.control.dtrEnable(), std::optional<bool>(true));
        port.control.setInputMode(0);
        QCOMPARE(port.control.inputMode(), 0);
        // 8 bits still arrive whole.
        QVERIFY(port.pty.write("\xe4\x80"));
        QCOMPARE(receive(port.control, 2), QByteArray("\xe4\x80"));
    }

    void settingsGivenWhileClosedApplyAtOpen()
    {
        PtyPair pty;
        SerialPortControl control{QString()};
        control.setDevicePath(pty.slavePath());
        QCOMPARE(control.settings(), QStringLiteral("9600,n,8,1"));
        control.setSettings("1200,n,8,1");
        control.setHandshaking(1);
        control.setRTSEnable(true);
        control.setPortOpen(true);
        QCOMPARE(pty.baudRate(), 1200);
        termios line{};
        QVERIFY(pty.lineSettings(&line));
        QVERIFY(line.c_iflag & IXON);
    }

    void refusedAndInvalidValues_data()
    {
        QTest::addColumn<QString>("what");
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("malformed settings") << "settings:9600,n,9,1" << QStringList{"\"9600,n,9,1\"", "Datenbits"};
        QTest::newRow("even parity on a pty") << "settings:1200,e,8,1" << QStringList{"\"1200,e,8,1\"", "nicht zu"};
        QTest::newRow("handshaking 2") << "handshaking:2" << QStringList{"Handshaking", "0 (keins) und 1 (XON/XOFF)"};
        QTest::newRow("input mode 2") << "inputmode:2" << QStringList{"Eingabemodus 2"};
    }
    void refusedAndInvalidValues()
    {
        QFETCH(QString, what);
        QFETCH(QStringList, parts);
        OpenPty port;
        const QString kind = what.section(u':', 0, 0);
        const QString value = what.section(u':', 1);
        expectError([&] {
            if (kind == u"settings")
                port.control.setSettings(value);
            else if (kind == u"handshaking")
                port.control.setHandshaking(value.toInt());
            else
                port.control.setInputMode(value.toInt());
        }, parts);
        QVERIFY(port.control.portOpen());
        // Nothing refused is kept; the line stays as it was.
        QCOMPARE(port.control.settings(), QStringLiteral("9600,n,8,1"));
        QCOMPARE(port.pty.baudRate(), 9600);
        QCOMPARE(port.control.handshaking(), 0);
        QCOMPARE(port.control.inputMode(), 0);
    }

    void openFailures_data()
    {
        QTest::addColumn<int>("comNumber");
        QTest::addColumn<QString>("link"); // target of ports/COMn, empty for none
        QTest::addColumn<QStringList>("parts");
        QTest::newRow("COM 0") << 0 << "" << QStringList{"COM0 gibt es nicht"};
        QTest::newRow("COM -2") << -2 << "" << QStringList{"COM-2 gibt es nicht"};
        QTest::newRow("no such serial port") << 250 << "" << QStringList{"COM250 (/dev/ttyS249)", "gibt es nicht", "kein solches Gerät"};
        QTest::newRow("dangling link") << 4 << "/dev/pts/no-such-pty"
                                       << QStringList{"COM4 gibt es nicht", "ports/COM4", "/dev/pts/no-such-pty"};
    }
    void openFailures()
    {
        QFETCH(int, comNumber);
        QFETCH(QString, link);
        QFETCH(QStringList, parts);
        QTemporaryDir folder;
        if (!link.isEmpty()) {
            QVERIFY(QDir(folder.path()).mkpath("ports"));
            QVERIFY(QFile::link(link, folder.filePath(QStringLiteral("ports/COM%1").arg(comNumber))));
        }
        SerialPortControl control(folder.path());
        control.setCommPort(comNumber);
        expectError([&] { control.setPortOpen(true); }, parts);
        QVERIFY(!control.portOpen());
    }

    void missingDevicePath()
    {
        SerialPortControl control{QString()};
        control.setDevicePath("/dev/no-such-device");
        expectError([&] { control.setPortOpen(true); }, {"/dev/no-such-device", "gibt es nicht: kein solches Gerät"});
        QVERIFY(!control.portOpen());
    }

    void operationsOnAClosedPortFail()
    {
        PtyPair pty;
        SerialPortControl control{QString()};
        control.setDevicePath(pty.slavePath());
        const QStringList parts{pty.slavePath(), "nicht geöffnet"};
        expectError([&] { control.input(); }, parts);
        expectError([&] { control.output("T4"); }, parts);
        expectError([&] { control.commEvent(); }, parts);
        expectError([&] { control.setInBufferCount(0); }, parts);
        expectError([&] { control.setOutBufferCount(0); }, parts);
        QCOMPARE(pty.readFor(50), QByteArray());
    }

    void heldPortCannotBeOpenedAgain()
    {
        PtyPair pty;
        QTemporaryDir folder;
        QVERIFY(QDir(folder.path()).mkpath("ports"));
        QVERIFY(QFile::link(pty.slavePath(), folder.filePath("ports/COM2")));
        SerialPortControl holder{QString()};
        holder.setDevicePath(pty.slavePath());
        holder.setPortOpen(true);

        SerialPortControl second(folder.path());
        second.setDevicePath(pty.slavePath());
        // The message names the holder from its lock: this very test program.
        expectError([&] { second.setPortOpen(true); },
                    {pty.slavePath(), "belegt",
                     QStringLiteral("Prozess %1").arg(QCoreApplication::applicationPid())});
        QVERIFY(!second.portOpen());
        // Through the link it is the same device, held the same.
        second.setDevicePath(QString());
        second.setCommPort(2);
        expectError([&] { second.setPortOpen(true); }, {"COM2", pty.slavePath(), "belegt"});

        // The holder is untouched; once it lets go the port opens.
        QVERIFY(pty.write("h"));
        QCOMPARE(receive(holder, 1), QByteArray("h"));
        holder.setPortOpen(false);
        second.setPortOpen(true);
        QVERIFY(second.portOpen());
    }

    // A lock whose process is gone (the program was killed, the machine lost
    // power) blocks nothing where it may be removed.
    void leftOverLockIsRemoved()
    {
        PtyPair pty;
        const LeftOverLock lock(pty.slavePath());
        QVERIFY2(lock.isValid(), qPrintable(lock.path));

        SerialPortControl control{QString()};
        control.setDevicePath(pty.slavePath());
        control.setPortOpen(true);
        QVERIFY(control.portOpen());
        QVERIFY(pty.write("x"));
        QCOMPARE(receive(control, 1), QByteArray("x"));
    }

    // A left-over lock of another user in the shared lock folder, which this
    // user may not remove: the message says it is left over and names the file.
    void leftOverLockOfAnotherUserIsNamed()
    {
        if (test::runningAsRoot()) {
            PtyPair pty;
            QVERIFY(QFile::setPermissions(pty.slavePath(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther
                                                               | QFile::WriteOther));
            const LeftOverLock lock(pty.slavePath());
            QVERIFY2(lock.isValid(), qPrintable(lock.path));
            QProcessEnvironment extra;
            extra.insert(QStringLiteral("KALVENTO_TEST_DEVICE"), pty.slavePath());
            extra.insert(QStringLiteral("KALVENTO_TEST_LOCK"), lock.path);
            extra.insert(QStringLiteral("KALVENTO_TEST_LOCK_PID"), QString::number(lock.pid));
            QString output;
            QVERIFY2(test::runCurrentTestUnprivileged(&output, extra), qPrintable(output));
            QVERIFY(QFile::exists(lock.path)); // not ours to remove
            return;
        }
        if (!qEnvironmentVariableIsSet("KALVENTO_TEST_DEVICE"))
            QSKIP("only root can leave a lock of another user");

        SerialPortControl control{QString()};
        control.setDevicePath(qEnvironmentVariable("KALVENTO_TEST_DEVICE"));
        expectError([&] { control.setPortOpen(true); },
                    {qEnvironmentVariable("KALVENTO_TEST_DEVICE"), "übrig gebliebene Sperrdatei",
                     "kalvento (Prozess " + qEnvironmentVariable("KALVENTO_TEST_LOCK_PID") + ")",
                     "bitte die Sperrdatei " + qEnvironmentVariable("KALVENTO_TEST_LOCK") + " löschen"});
        QVERIFY(!control.portOpen());
    }

    void vanishingDeviceMidRead()
    {
        OpenPty port;
        QVERIFY(port.pty.write("abc"));
        QCOMPARE(receive(port.control, 1), QByteArray("a"));
        port.pty.closeMaster();

        // What came before the break is still handed out, then the error, once.
        QCOMPARE(receive(port.control, 2), QByteArray("bc"));
        expectError([&] {
            for (int i = 0; i < 1000; ++i) {
                port.control.commEvent();
                port.control.input();
                QThread::usleep(500);
            }
        }, {port.pty.slavePath(), "abgebrochen", "geschlossen"});
        QVERIFY(!port.control.portOpen());
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(port.control.commEvent(), 0);
            QCOMPARE(port.control.input(), QByteArray());
        }
        port.control.output("$kesa1\n\r"); // the device is gone and was reported
        port.control.setInBufferCount(0);
        port.control.setOutBufferCount(0);
        port.control.setRTSEnable(false);
        // Nothing is left polling: an idle event loop sleeps.
        QVERIFY2(test::idleWakeUps(300) < 20, "the event loop spins after the device vanished");
        port.control.setPortOpen(false);
        expectError([&] { port.control.input(); }, {"nicht geöffnet"});
    }

    void vanishingDeviceWhileTheLoopIdles()
    {
        OpenPty port;
        QVERIFY(port.pty.write("z"));
        QThread::msleep(50);
        port.pty.closeMaster();
        // The window idles in its event loop: the hang-up closes the port there,
        // without a flood of wake-ups.
        QVERIFY2(test::idleWakeUps(300) < 20, "the event loop spins after the device vanished");
        QVERIFY(!port.control.portOpen());
        // The next operation of the transfer reports it.
        expectError([&] { port.control.output("$kes10\n\r"); }, {"abgebrochen"});
        QCOMPARE(port.control.input(), QByteArray());
        QCOMPARE(port.control.commEvent(), 0);
    }

    void idleEventLoopWakesForAByte()
    {
        OpenPty port;
        bool timedOut = false;
        QTimer::singleShot(5000, [&] { timedOut = true; });
        QThread *writer = QThread::create([&] {
            QThread::msleep(100);
            port.pty.write("w");
        });
        writer->start();
        QByteArray got;
        while (got.isEmpty() && !timedOut) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            if (port.control.commEvent() == comm_event::Receive)
                got = port.control.input();
        }
        writer->wait();
        delete writer;
        QVERIFY(!timedOut);
        QCOMPARE(got, QByteArray("w"));
    }
};

QTEST_GUILESS_MAIN(TestSerialPort)
#include "test_serial_port.moc"
