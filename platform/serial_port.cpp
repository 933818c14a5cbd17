#include "platform/serial_port.h"

#include "core/system_reason.h"
#include "platform/port_lock.h"
#include "platform/port_resolution.h"
#include "platform/serial_messages.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QStringList>
#include <QThread>

#include <array>
#include <chrono>
#include <cerrno>
#include <cmath>
#include <cstring>

#ifdef Q_OS_UNIX
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace kalvento {

using namespace serial_messages;

namespace {

// input() hands out one byte per call: an array over a constant table costs no
// allocation and no reference count, so a pass that finds a byte waiting stays cheap.
QByteArray singleByte(uchar value)
{
    static constexpr std::array<char, 256> table = [] {
        std::array<char, 256> bytes{};
        for (int i = 0; i < 256; ++i)
            bytes[size_t(i)] = char(i);
        return bytes;
    }();
    return QByteArray::fromRawData(table.data() + value, 1);
}

static_assert(int(Parity::None) == QSerialPort::NoParity && int(Parity::Even) == QSerialPort::EvenParity
              && int(Parity::Odd) == QSerialPort::OddParity && int(Parity::Space) == QSerialPort::SpaceParity
              && int(Parity::Mark) == QSerialPort::MarkParity);
static_assert(int(StopBits::One) == QSerialPort::OneStop && int(StopBits::Two) == QSerialPort::TwoStop
              && int(StopBits::OneAndHalf) == QSerialPort::OneAndHalfStop);
static_assert(QSerialPort::Data5 == 5 && QSerialPort::Data8 == 8);

// A byte may take this long beyond its time on the line before a send counts as stuck.
constexpr int SendGraceMs = 1000;
constexpr int ReadErrorFlood = 1000;
constexpr auto EmptyLookHolds = std::chrono::microseconds(500);

} // namespace

SerialPortControl::SerialPortControl(QString programFolder)
    : m_programFolder(std::move(programFolder))
{
    QObject::connect(&m_port, &QSerialPort::errorOccurred, &m_port,
                     [this](QSerialPort::SerialPortError error) { onPortError(error); });
}

SerialPortControl::~SerialPortControl()
{
    close();
}

void SerialPortControl::setCommPort(int port)
{
    // Takes effect at the next open; a transfer may set it while the port is open.
    m_commPort = port;
}

void SerialPortControl::setDevicePath(const QString &path)
{
    m_devicePath = path;
}

QString SerialPortControl::portLabel() const
{
    if (m_state != State::Closed)
        return describePort(m_openedNumber, m_deviceName);
    if (!m_devicePath.isEmpty())
        return m_devicePath;
    if (m_commPort <= 0)
        return QStringLiteral("COM%1").arg(m_commPort);
    return describePort(m_commPort, portDevice(m_commPort, m_programFolder));
}

void SerialPortControl::setPortOpen(bool open)
{
    if (open)
        this->open();
    else
        close();
}

void SerialPortControl::open()
{
    if (m_state == State::Open)
        return;
    close();

    const int number = m_devicePath.isEmpty() ? m_commPort : 0;
    if (m_devicePath.isEmpty() && number <= 0)
        throw SerialError(numberBelowOne(number));
    const QString path = m_devicePath.isEmpty() ? portDevice(number, m_programFolder) : m_devicePath;
    QString device = path;

#ifndef Q_OS_WIN
    const QFileInfo info(path);
    if (!info.exists()) {
        if (info.isSymLink())
            throw SerialError(QStringLiteral("Die Schnittstelle %1 gibt es nicht: die Verknüpfung %2 zeigt auf %3, "
                                             "und dieses Gerät ist nicht vorhanden.")
                                  .arg(number > 0 ? QStringLiteral("COM%1").arg(number) : path, path,
                                       info.symLinkTarget()));
        throw SerialError(missing(describePort(number, path)));
    }
    // One name per device: the lock file is named after it, so a link and the
    // device itself cannot both be opened at once.
    device = info.canonicalFilePath();
#endif
    const QString label = describePort(number, device);

#if defined(Q_OS_UNIX) && !defined(Q_OS_ANDROID)
    if (writableLockFolder().isEmpty())
        throw SerialError(QStringLiteral("Die Schnittstelle %1 kann nicht exklusiv geöffnet werden: keiner der "
                                         "Sperrordner %2 ist beschreibbar. Bitte einen davon für diesen "
                                         "Benutzer beschreibbar machen.")
                              .arg(label, lockFolders().join(QStringLiteral(", "))));
#endif

    m_port.setPortName(device);
    bool opened = m_port.open(QIODevice::ReadWrite);
#if defined(Q_OS_UNIX) && !defined(Q_OS_ANDROID)
    // A lock whose process is gone and that QSerialPort could not remove by
    // itself is removed where the folder lets us, and the port tried once more.
    if (!opened && m_port.error() == QSerialPort::PermissionError && removeLeftOverLock(device)) {
        m_port.clearError();
        opened = m_port.open(QIODevice::ReadWrite);
    }
#endif
    if (!opened) {
        const QSerialPort::SerialPortError error = m_port.error();
        const QString reason = germanSystemReason(m_port.errorString());
        m_port.clearError();
        switch (error) {
        case QSerialPort::DeviceNotFoundError:
            throw SerialError(missing(label));
        case QSerialPort::PermissionError:
#ifdef Q_OS_UNIX
            if (::access(QFile::encodeName(device).constData(), R_OK | W_OK) != 0)
                throw SerialError(QStringLiteral("Kein Zugriff auf die Schnittstelle %1 (%2). Der Benutzer braucht "
                                                 "Lese- und Schreibrecht auf das Gerät (meist über die Gruppe dialout).")
                                      .arg(label, germanSystemReason(errno)));
#endif
#if defined(Q_OS_UNIX) && !defined(Q_OS_ANDROID)
            throw SerialError(heldPortMessage(label, device));
#else
            throw SerialError(heldElsewhere(label));
#endif
        default:
            throw SerialError(cannotOpen(label, reason));
        }
    }

    m_state = State::Open;
    m_deviceName = device;
    m_openedNumber = number;
    setBuffer(QByteArray());
    m_event = 0;
    m_pendingError.clear();
    m_errorSeen.reset();
    m_vanishQueued = false;
    m_readErrorsInRow = 0;
    m_lastEmptyLook = {};

    m_pseudoTerminal = m_deviceName.startsWith(QLatin1String("/dev/pts/"));
#ifdef Q_OS_LINUX
    struct stat status {};
    if (::fstat(int(m_port.handle()), &status) == 0 && S_ISCHR(status.st_mode)) {
        const unsigned int group = major(status.st_rdev);
        m_pseudoTerminal = (group >= 136 && group <= 143) || group == 3;
    }
#endif

    try {
        // The system raises both lines on open; lower them at once where asked.
        if (m_rts)
            applyLine(true, *m_rts);
        if (m_dtr)
            applyLine(false, *m_dtr);
        applySettings(m_settings, m_settingsText);
        applyHandshaking(m_handshaking);
    } catch (const SerialError &) {
        close();
        throw;
    }
}

void SerialPortControl::close()
{
    if (m_state == State::Open) {
        drainOutput();
        m_port.close();
        m_port.clearError();
    }
    m_state = State::Closed;
    setBuffer(QByteArray());
    m_event = 0;
    m_pendingError.clear();
    m_errorSeen.reset();
}

void SerialPortControl::requireOpen() const
{
    if (m_state != State::Open)
        throw SerialError(notOpen(portLabel()));
}

void SerialPortControl::throwPendingError()
{
    if (m_pendingError.isEmpty())
        return;
    const QString message = m_pendingError;
    m_pendingError.clear();
    throw SerialError(message);
}

void SerialPortControl::refuse(const QString &what)
{
    const QString reason = germanSystemReason(m_port.errorString());
    m_port.clearError();
    throw SerialError(refused(portLabel(), what, reason));
}

void SerialPortControl::setSettings(const QString &settings)
{
    const SerialSettings parsed = parseSerialSettings(settings);
    if (m_state == State::Open) {
        try {
            applySettings(parsed, settings);
        } catch (const SerialError &) {
            // Leave the line as it was, so that settings() tells the truth.
            try {
                applySettings(m_settings, m_settingsText);
            } catch (const SerialError &) {
            }
            throw;
        }
    }
    m_settingsText = settings;
    m_settings = parsed;
}

void SerialPortControl::applySettings(const SerialSettings &settings, const QString &text)
{
    const QString asked = settingRefused(text);
    if (!m_port.setBaudRate(settings.baudRate))
        refuse(asked);
    if (!m_port.setDataBits(QSerialPort::DataBits(settings.dataBits))) {
        // A pty carries 8 bits only; the instrument's 7 bits then arrive as 8.
        if (!(m_pseudoTerminal && settings.dataBits == 7))
            refuse(asked);
        m_port.clearError();
    }
    if (!m_port.setParity(QSerialPort::Parity(settings.parity)))
        refuse(asked);
    if (!m_port.setStopBits(QSerialPort::StopBits(settings.stopBits)))
        refuse(asked);
}

void SerialPortControl::setRTSEnable(bool on)
{
    if (m_state == State::Open)
        applyLine(true, on);
    m_rts = on;
}

void SerialPortControl::setDTREnable(bool on)
{
    if (m_state == State::Open)
        applyLine(false, on);
    m_dtr = on;
}

void SerialPortControl::applyLine(bool rts, bool on)
{
    const bool done = rts ? m_port.setRequestToSend(on) : m_port.setDataTerminalReady(on);
    if (done)
        return;
    if (m_pseudoTerminal) { // a pty has no modem lines
        m_port.clearError();
        return;
    }
    refuse(lineChange(rts, on));
}

void SerialPortControl::setHandshaking(int mode)
{
    checkHandshaking(mode, portLabel());
    if (m_state == State::Open)
        applyHandshaking(mode);
    m_handshaking = mode;
}

void SerialPortControl::applyHandshaking(int mode)
{
    if (!m_port.setFlowControl(mode == 1 ? QSerialPort::SoftwareControl : QSerialPort::NoFlowControl))
        refuse(handshakingRefused(mode));
}

void SerialPortControl::setInputMode(int mode)
{
    checkInputMode(mode, portLabel());
    m_inputMode = mode;
}

QByteArray SerialPortControl::input()
{
    if (hasBuffered())
        return singleByte(uchar(takeByte()));
    if (m_state == State::Closed)
        requireOpen();
    if (m_state == State::Open)
        pull();
    if (hasBuffered())
        return singleByte(uchar(takeByte()));
    throwPendingError();
    return QByteArray();
}

int SerialPortControl::commEvent()
{
    if (hasBuffered())
        return comm_event::Receive;
    if (m_state == State::Closed)
        requireOpen();
    if (m_state == State::Open) {
        pull();
        return hasBuffered() ? comm_event::Receive : m_event;
    }
    if (hasBuffered())
        return comm_event::Receive;
    throwPendingError();
    return 0;
}

void SerialPortControl::pull()
{
    m_buffer.truncate(0); // its storage serves the next chunk
    setReady(nullptr, nullptr);
    if (m_port.bytesAvailable() == 0) {
        // A look that found nothing holds for a moment: a receive loop asks for its
        // event and its input one after the other and then waits on the event loop,
        // which sees the device as soon as a byte comes.
        const auto now = std::chrono::steady_clock::now();
        if (now - m_lastEmptyLook < EmptyLookHolds)
            return;
#ifdef Q_OS_UNIX
        pollfd ready{int(m_port.handle()), POLLIN, 0};
        if (::poll(&ready, 1, 0) <= 0) {
            m_lastEmptyLook = now;
            return;
        }
        if (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) {
            vanish(QString());
            return;
        }
#endif
        m_inPortCall = true;
        m_port.waitForReadyRead(0);
        m_inPortCall = false;
        if (m_port.error() == QSerialPort::TimeoutError)
            m_port.clearError();
        if (m_errorSeen) {
            vanish(*m_errorSeen);
            return;
        }
    }
    // read into the buffer's own storage: no allocation for each chunk
    const qint64 available = m_port.bytesAvailable();
    if (available > 0) {
        m_buffer.resize(available);
        m_buffer.resize(std::max<qint64>(0, m_port.read(m_buffer.data(), available)));
    }
    setReady(m_buffer.constData(), m_buffer.constData() + m_buffer.size());
    if (!m_buffer.isEmpty()) {
        m_event = comm_event::Receive;
        m_readErrorsInRow = 0;
    } else {
        m_lastEmptyLook = std::chrono::steady_clock::now();
    }
}

void SerialPortControl::setBuffer(QByteArray bytes)
{
    m_buffer = std::move(bytes);
    setReady(m_buffer.constData(), m_buffer.constData() + m_buffer.size());
}

bool SerialPortControl::hungUp() const
{
#ifdef Q_OS_UNIX
    pollfd state{int(m_port.handle()), POLLIN, 0};
    if (::poll(&state, 1, 0) > 0 && (state.revents & (POLLHUP | POLLERR | POLLNVAL)))
        return true;
    return !QFileInfo::exists(m_deviceName); // the adapter's device node is gone
#else
    return false; // Windows reports a vanished device as ResourceError
#endif
}

void SerialPortControl::onPortError(QSerialPort::SerialPortError error)
{
    if (m_state != State::Open)
        return;
    if (error != QSerialPort::ReadError && error != QSerialPort::WriteError && error != QSerialPort::ResourceError)
        return;
    const bool gone = error == QSerialPort::ResourceError || hungUp() || ++m_readErrorsInRow > ReadErrorFlood;
    if (!gone)
        return;
    const QString reason = germanSystemReason(m_port.errorString());
    if (m_inPortCall) {
        m_errorSeen = reason; // the call in progress closes when it returns
        return;
    }
    // Signalled from the read notifier: close once control is back in the loop.
    if (!m_vanishQueued) {
        m_vanishQueued = true;
        QMetaObject::invokeMethod(&m_port, [this, reason] {
            m_vanishQueued = false;
            vanish(reason);
        }, Qt::QueuedConnection);
    }
}

void SerialPortControl::vanish(const QString &reason)
{
    if (m_state != State::Open)
        return;
    // What arrived before the break is still handed out.
    const qsizetype taken = byteWaiting() ? ready() - m_buffer.constData() : m_buffer.size();
    setBuffer(m_buffer.mid(taken) + m_port.readAll());
    const QString label = portLabel();
    m_port.close();
    m_port.clearError();
    m_state = State::Vanished;
    m_event = 0;
    m_errorSeen.reset();
    m_pendingError = connectionLost(label, reason);
}

void SerialPortControl::output(const QByteArray &data)
{
    if (m_state == State::Vanished) {
        throwPendingError();
        return; // reported once already; the device is gone
    }
    requireOpen();
    if (data.isEmpty())
        return;
    if (m_port.write(data) != data.size()) {
        const QString reason = germanSystemReason(m_port.errorString());
        m_port.clearError();
        throw SerialError(sendFailed(portLabel(), reason));
    }
    QElapsedTimer clock;
    clock.start();
    const qint64 limit = SendGraceMs + 2 * qint64(transmitMs(data.size()));
    while (m_port.bytesToWrite() > 0) {
        const qint64 left = limit - clock.elapsed();
        if (left <= 0) {
            const qint64 unsent = m_port.bytesToWrite();
            m_port.clear(QSerialPort::Output);
            throw SerialError(sendIncomplete(portLabel(), limit, unsent, data.size()));
        }
        m_inPortCall = true;
        const bool wrote = m_port.waitForBytesWritten(int(left));
        m_inPortCall = false;
        if (m_errorSeen || (!wrote && m_port.error() != QSerialPort::NoError
                                      && m_port.error() != QSerialPort::TimeoutError && hungUp())) {
            vanish(m_errorSeen ? *m_errorSeen : germanSystemReason(m_port.errorString()));
            throwPendingError();
        }
        if (!wrote && m_port.error() == QSerialPort::WriteError) {
            const QString reason = germanSystemReason(m_port.errorString());
            m_port.clearError();
            throw SerialError(sendFailed(portLabel(), reason));
        }
        m_port.clearError();
    }
}

void SerialPortControl::setInBufferCount(int count)
{
    if (count != 0)
        return; // only 0 has a meaning
    setBuffer(QByteArray());
    if (m_state == State::Vanished) {
        throwPendingError();
        return;
    }
    requireOpen();
    m_port.clear(QSerialPort::Input); // QSerialPort's buffer and the system's queue
    m_port.clearError();
}

void SerialPortControl::setOutBufferCount(int count)
{
    if (count != 0)
        return;
    if (m_state == State::Vanished) {
        throwPendingError();
        return;
    }
    requireOpen();
    // Nothing waits here: output() hands every byte to the system before it returns,
    // and what the system holds is a command already given, so it goes out whole.
}

int SerialPortControl::transmitMs(qint64 bytes) const
{
    return int(std::ceil(double(bytes) * bitsPerCharacter(m_settings) * 1000.0 / double(m_settings.baudRate)));
}

void SerialPortControl::drainOutput()
{
    // Closing resets the line settings at once: let what was sent leave first.
    QElapsedTimer clock;
    clock.start();
    qint64 limit = SendGraceMs / 2 + 2 * qint64(transmitMs(m_port.bytesToWrite()));
    while (m_port.bytesToWrite() > 0 && clock.elapsed() < limit) {
        m_inPortCall = true;
        const bool wrote = m_port.waitForBytesWritten(int(limit - clock.elapsed()));
        m_inPortCall = false;
        if (!wrote)
            break;
    }
#ifdef Q_OS_UNIX
    int queued = 0;
    const int fd = int(m_port.handle());
    if (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0) {
        limit = clock.elapsed() + SendGraceMs / 2 + 2 * qint64(transmitMs(queued));
        while (::ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && clock.elapsed() < limit)
            QThread::msleep(2);
        // Held back by XOFF or a dead line: do not let close() wait on it.
        if (queued > 0)
            ::tcflush(fd, TCOFLUSH);
    }
#endif
    m_port.clearError();
}

} // namespace kalvento
