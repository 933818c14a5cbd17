#include "platform/serial_port_win.h"

#include "platform/serial_messages.h"

#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>

#include <windows.h>

namespace kalvento {

using namespace serial_messages;

namespace {

HANDLE handleOf(void *handle) { return static_cast<HANDLE>(handle); }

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

// The system's words for an error code: German where Windows has its German
// texts, otherwise in the language of the installation.
QString systemReason(DWORD error)
{
    wchar_t *text = nullptr;
    const DWORD flags = FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    DWORD length = FormatMessageW(flags, nullptr, error, MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN),
                                  reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    if (length == 0)
        length = FormatMessageW(flags, nullptr, error, 0, reinterpret_cast<wchar_t *>(&text), 0, nullptr);
    QString reason;
    if (length > 0 && text)
        reason = QString::fromWCharArray(text, int(length)).trimmed();
    LocalFree(text);
    while (reason.endsWith(QLatin1Char('.')))
        reason.chop(1);
    if (reason.isEmpty())
        reason = QStringLiteral("Fehler %1").arg(error);
    return reason;
}

// A read error that says the device itself is gone, not the line.
bool deviceGone(DWORD error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED:        // a USB adapter's driver after unplugging
    case ERROR_BAD_COMMAND:
    case ERROR_DEVICE_REMOVED:
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_GEN_FAILURE:
    case ERROR_INVALID_HANDLE:
    case ERROR_FILE_NOT_FOUND:
    case ERROR_NOT_READY:
        return true;
    default:
        return false;
    }
}

// Read failures of other kinds in a row before the device counts as gone: a
// pull comes every few milliseconds, so this is well under a second.
constexpr int ReadFailureFlood = 50;
constexpr int SendGraceMs = 1000;
constexpr int WakeIntervalMs = 10;
constexpr DWORD InputQueueBytes = 64 * 1024;
constexpr DWORD OutputQueueBytes = 4 * 1024;

} // namespace

SerialPortControl::SerialPortControl(QString programFolder)
    : m_programFolder(std::move(programFolder))
{
    // Only wakes the event loop: the receive loop reads when it looks again.
    m_wake.setInterval(WakeIntervalMs);
    m_wake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_wake, &QTimer::timeout, &m_wake, [] {});
}

SerialPortControl::~SerialPortControl()
{
    close();
}

QString SerialPortControl::portLabel() const
{
    if (m_state != State::Closed)
        return describePort(m_openedNumber, m_deviceName);
    if (!m_devicePath.isEmpty())
        return m_devicePath;
    return QStringLiteral("COM%1").arg(m_commPort);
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
    QString device = m_devicePath.isEmpty() ? QStringLiteral("COM%1").arg(number) : m_devicePath;
    if (device.startsWith(QLatin1String("\\\\.\\")))
        device = device.mid(4);
    const QString label = describePort(number, device);
    const std::wstring path = (QStringLiteral("\\\\.\\") + device).toStdWString();

    // No sharing: a second program (or a second window of this one) gets
    // ERROR_ACCESS_DENIED as long as the port is ours.
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        const QString reason = systemReason(error);
        switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_PATHNAME:
            throw SerialError(missing(label));
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY:
            throw SerialError(heldElsewhere(label));
        default:
            throw SerialError(cannotOpen(label, reason));
        }
    }
    if (GetFileType(handle) != FILE_TYPE_CHAR) {
        CloseHandle(handle);
        throw SerialError(cannotOpen(label, QStringLiteral("keine serielle Schnittstelle")));
    }

    m_handle = handle;
    m_state = State::Open;
    m_deviceName = device;
    m_openedNumber = number;
    setBuffer(QByteArray());
    m_event = 0;
    m_pendingError.clear();
    m_readFailuresInRow = 0;

    SetupComm(handle, InputQueueBytes, OutputQueueBytes); // a driver that keeps its sizes is fine too
    try {
        // The line settings, and the lines as asked (the system raises both on open).
        applyOrRefuse(lineState(), settingRefused(m_settingsText));
    } catch (const SerialError &) {
        close();
        throw;
    }
    DWORD errors = 0;
    ClearCommError(handle, &errors, nullptr); // what the line showed before we listened is not ours
    m_wake.start();
}

void SerialPortControl::close()
{
    m_wake.stop();
    if (m_state == State::Open) {
        drainOutput();
        CloseHandle(handleOf(m_handle));
    }
    m_handle = nullptr;
    m_state = State::Closed;
    setBuffer(QByteArray());
    m_event = 0;
    m_pendingError.clear();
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

unsigned long SerialPortControl::apply(const LineState &line)
{
    const HANDLE handle = handleOf(m_handle);
    DCB dcb{};
    dcb.DCBlength = sizeof dcb;
    if (!GetCommState(handle, &dcb))
        return GetLastError();
    const SerialSettings &s = line.settings;
    dcb.BaudRate = DWORD(s.baudRate);
    dcb.ByteSize = BYTE(s.dataBits);
    switch (s.parity) {
    case Parity::None: dcb.Parity = NOPARITY; break;
    case Parity::Even: dcb.Parity = EVENPARITY; break;
    case Parity::Odd: dcb.Parity = ODDPARITY; break;
    case Parity::Mark: dcb.Parity = MARKPARITY; break;
    case Parity::Space: dcb.Parity = SPACEPARITY; break;
    }
    switch (s.stopBits) {
    case StopBits::One: dcb.StopBits = ONESTOPBIT; break;
    case StopBits::OneAndHalf: dcb.StopBits = ONE5STOPBITS; break;
    case StopBits::Two: dcb.StopBits = TWOSTOPBITS; break;
    }
    dcb.fBinary = TRUE;
    dcb.fParity = s.parity != Parity::None;
    // Bytes stay bytes: no replacement of bad characters, no dropped NULs, and a
    // line error does not stop the driver until it is cleared.
    dcb.fErrorChar = FALSE;
    dcb.fNull = FALSE;
    dcb.fAbortOnError = FALSE;
    dcb.fOutxCtsFlow = FALSE;
    dcb.fOutxDsrFlow = FALSE;
    dcb.fDsrSensitivity = FALSE;
    dcb.fRtsControl = line.rts.value_or(true) ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    dcb.fDtrControl = line.dtr.value_or(true) ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    const bool xonXoff = line.handshaking == 1;
    dcb.fOutX = xonXoff;
    dcb.fInX = xonXoff;
    dcb.fTXContinueOnXoff = TRUE;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.XonLim = WORD(std::min<DWORD>(InputQueueBytes / 4, 0xffff));
    dcb.XoffLim = WORD(std::min<DWORD>(InputQueueBytes / 4, 0xffff));
    if (!SetCommState(handle, &dcb))
        return GetLastError();

    // Reads return at once with what the driver holds. A write may take a second
    // beyond twice its time on the line.
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.ReadTotalTimeoutMultiplier = 0;
    timeouts.ReadTotalTimeoutConstant = 0;
    timeouts.WriteTotalTimeoutMultiplier =
        DWORD(std::ceil(2.0 * bitsPerCharacter(s) * 1000.0 / double(std::max(1, s.baudRate))));
    timeouts.WriteTotalTimeoutConstant = SendGraceMs;
    if (!SetCommTimeouts(handle, &timeouts))
        return GetLastError();
    return 0;
}

void SerialPortControl::applyOrRefuse(const LineState &line, const QString &what)
{
    const DWORD error = apply(line);
    if (error == 0)
        return;
    // Leave the line as it was, so that what the control reports stays true.
    apply(lineState());
    throw SerialError(refused(portLabel(), what, systemReason(error)));
}

void SerialPortControl::setSettings(const QString &settings)
{
    const SerialSettings parsed = parseSerialSettings(settings);
    if (m_state == State::Open) {
        LineState line = lineState();
        line.settings = parsed;
        applyOrRefuse(line, settingRefused(settings));
    }
    m_settingsText = settings;
    m_settings = parsed;
}

void SerialPortControl::setRTSEnable(bool on)
{
    if (m_state == State::Open) {
        LineState line = lineState();
        line.rts = on;
        applyOrRefuse(line, lineChange(true, on));
    }
    m_rts = on;
}

void SerialPortControl::setDTREnable(bool on)
{
    if (m_state == State::Open) {
        LineState line = lineState();
        line.dtr = on;
        applyOrRefuse(line, lineChange(false, on));
    }
    m_dtr = on;
}

void SerialPortControl::setHandshaking(int mode)
{
    checkHandshaking(mode, portLabel());
    if (m_state == State::Open) {
        LineState line = lineState();
        line.handshaking = mode;
        applyOrRefuse(line, handshakingRefused(mode));
    }
    m_handshaking = mode;
}

void SerialPortControl::setInputMode(int mode)
{
    checkInputMode(mode, portLabel());
    m_inputMode = mode;
}

QByteArray SerialPortControl::input()
{
    if (byteWaiting())
        return singleByte(uchar(takeByte()));
    if (m_state == State::Closed)
        requireOpen();
    if (m_state == State::Open)
        pull();
    if (byteWaiting())
        return singleByte(uchar(takeByte()));
    throwPendingError();
    return QByteArray();
}

int SerialPortControl::commEvent()
{
    if (byteWaiting())
        return comm_event::Receive;
    if (m_state == State::Closed)
        requireOpen();
    if (m_state == State::Open) {
        pull();
        if (byteWaiting())
            return comm_event::Receive;
        if (m_pendingError.isEmpty())
            return m_event;
    }
    throwPendingError();
    return 0;
}

void SerialPortControl::pull()
{
    if (!m_pendingError.isEmpty())
        return; // a line error waits to be reported after what came before it
    setReady(nullptr, nullptr);
    m_buffer.resize(4096); // its storage serves every chunk
    DWORD got = 0;
    if (!ReadFile(handleOf(m_handle), m_buffer.data(), DWORD(m_buffer.size()), &got, nullptr)) {
        const DWORD error = GetLastError();
        setBuffer(QByteArray());
        DWORD errors = 0;
        const bool statusRead = ClearCommError(handleOf(m_handle), &errors, nullptr);
        if (!statusRead || deviceGone(error) || ++m_readFailuresInRow > ReadFailureFlood)
            vanish(error);
        return;
    }
    m_readFailuresInRow = 0;
    m_buffer.resize(qsizetype(got));
    setReady(m_buffer.constData(), m_buffer.constData() + m_buffer.size());
    if (got > 0) {
        m_event = comm_event::Receive;
        noteLineErrors();
    }
}

void SerialPortControl::noteLineErrors()
{
    DWORD errors = 0;
    if (!ClearCommError(handleOf(m_handle), &errors, nullptr))
        return;
    QStringList kinds;
    if (errors & CE_FRAME)
        kinds << QStringLiteral("Rahmenfehler");
    if (errors & CE_RXPARITY)
        kinds << QStringLiteral("Paritätsfehler");
    if (errors & (CE_OVERRUN | CE_RXOVER))
        kinds << QStringLiteral("Überlauf, Zeichen gingen verloren");
    if (kinds.isEmpty())
        return;
    m_pendingError = QStringLiteral("Übertragungsfehler an der Schnittstelle %1 (%2). Bitte die Einstellungen von "
                                    "Gerät und Schnittstelle vergleichen und die Übertragung wiederholen.")
                         .arg(portLabel(), kinds.join(QStringLiteral(", ")));
}

void SerialPortControl::setBuffer(QByteArray bytes)
{
    m_buffer = std::move(bytes);
    setReady(m_buffer.constData(), m_buffer.constData() + m_buffer.size());
}

void SerialPortControl::vanish(unsigned long error)
{
    if (m_state != State::Open)
        return;
    const QString label = portLabel();
    m_wake.stop();
    CloseHandle(handleOf(m_handle));
    m_handle = nullptr;
    m_state = State::Vanished;
    m_event = 0;
    m_pendingError = connectionLost(label, systemReason(DWORD(error)));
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
    DWORD written = 0;
    const BOOL done = WriteFile(handleOf(m_handle), data.constData(), DWORD(data.size()), &written, nullptr);
    if (!done) {
        const DWORD error = GetLastError();
        DWORD errors = 0;
        if (deviceGone(error) || !ClearCommError(handleOf(m_handle), &errors, nullptr)) {
            vanish(error);
            throwPendingError();
        }
        throw SerialError(sendFailed(portLabel(), systemReason(error)));
    }
    if (qsizetype(written) < data.size()) {
        PurgeComm(handleOf(m_handle), PURGE_TXABORT | PURGE_TXCLEAR);
        throw SerialError(sendIncomplete(portLabel(), SendGraceMs + 2 * qint64(transmitMs(data.size())),
                                         data.size() - qsizetype(written), data.size()));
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
    PurgeComm(handleOf(m_handle), PURGE_RXCLEAR);
    DWORD errors = 0;
    ClearCommError(handleOf(m_handle), &errors, nullptr); // errors of discarded characters go with them
    m_pendingError.clear();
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
    // Nothing waits here: output() hands every byte to the driver before it returns,
    // and what the driver holds is a command already given, so it goes out whole.
}

int SerialPortControl::transmitMs(qint64 bytes) const
{
    return int(std::ceil(double(bytes) * bitsPerCharacter(m_settings) * 1000.0 / double(m_settings.baudRate)));
}

void SerialPortControl::drainOutput()
{
    // Closing may drop what the driver still holds: let what was sent leave first,
    // within a bound (XOFF or a dead line may hold it for ever).
    QElapsedTimer clock;
    clock.start();
    COMSTAT status{};
    DWORD errors = 0;
    if (!ClearCommError(handleOf(m_handle), &errors, &status) || status.cbOutQue == 0)
        return;
    const qint64 limit = SendGraceMs / 2 + 2 * qint64(transmitMs(status.cbOutQue));
    while (ClearCommError(handleOf(m_handle), &errors, &status) && status.cbOutQue > 0 && clock.elapsed() < limit)
        QThread::msleep(2);
    if (status.cbOutQue > 0)
        PurgeComm(handleOf(m_handle), PURGE_TXABORT | PURGE_TXCLEAR);
}

} // namespace kalvento
