#pragma once
// The serial control on Windows' communications API: what the transfers, the port
// dialog and the command-line tool open there.
//
// COM n is the device \\.\COMn; setDevicePath() takes "COM12" or "\\.\COM12".
//
// Reads never wait: ReadFile with the time-outs "return at once with what the
// driver holds" takes what came, whenever input() or commEvent() find their buffer
// empty. While the port is open a 10 ms timer wakes a thread that idles in
// processEvents(WaitForMoreEvents), so a receive loop sleeping on its event loop
// looks again at least that often. (No overlapped WaitCommEvent and no thread:
// this works the same on a Windows COM port, a USB adapter's driver and under
// Wine, whose pty-backed ports never complete a WaitCommEvent.)
//
// The other decisions are those of the QSerialPort control (serial_port.h):
// - input() returns one character per call; text is 8-bit, every value 0..255.
// - End-of-file recognition is off: commEvent() is 0 until characters arrive and
//   2 from then on; byte 26 is data.
// - output() returns once every byte is handed to the driver, or throws when the
//   driver has not taken them within a second plus twice their time on the line.
// - The port is opened exclusively (no sharing).
// - A device that vanishes while open (a USB adapter unplugged) closes the
//   control: the first operation that finds it throws SerialError once, after the
//   characters received before; later reads return nothing.
// - Line errors the driver reports (framing, parity, overrun) are thrown once as
//   SerialError after the characters received before them; the port stays open.
// - Line settings, RTS, DTR and XON/XOFF go to the driver together (SetCommState).

#include "platform/comm_control.h"
#include "platform/serial_settings.h"

#include <QTimer>

#include <optional>

namespace kalvento {

class SerialPortControl : public CommControl {
public:
    explicit SerialPortControl(QString programFolder);
    ~SerialPortControl() override;
    SerialPortControl(const SerialPortControl &) = delete;
    SerialPortControl &operator=(const SerialPortControl &) = delete;

    void setCommPort(int port) override { m_commPort = port; } // takes effect at the next open
    int commPort() const override { return m_commPort; }

    bool portOpen() const override { return m_state == State::Open; }
    void setPortOpen(bool open) override;

    void setSettings(const QString &settings) override;
    QString settings() const override { return m_settingsText; }

    void setRTSEnable(bool on) override;
    void setDTREnable(bool on) override;
    void setHandshaking(int mode) override;
    int handshaking() const override { return m_handshaking; }
    void setInputMode(int mode) override;

    QByteArray input() override;
    void output(const QByteArray &data) override;

    void setInBufferCount(int count) override;
    void setOutBufferCount(int count) override;

    int commEvent() override;

    // Opens this device instead of COM n; empty goes back to the number.
    void setDevicePath(const QString &path) { m_devicePath = path; }
    QString devicePath() const { return m_devicePath; }
    // The device of the open port ("COM3"), or of the last one opened.
    QString deviceName() const { return m_deviceName; }
    bool isPseudoTerminal() const { return false; }
    std::optional<bool> rtsEnable() const { return m_rts; }
    std::optional<bool> dtrEnable() const { return m_dtr; }
    int inputMode() const { return m_inputMode; }
    QString portLabel() const;

private:
    enum class State { Closed, Open, Vanished };
    struct LineState {
        SerialSettings settings;
        std::optional<bool> rts;
        std::optional<bool> dtr;
        int handshaking = 0;
    };

    void open();
    void close();
    void requireOpen() const;
    void throwPendingError();
    void setBuffer(QByteArray bytes);
    void pull();
    void noteLineErrors();
    void vanish(unsigned long error);
    // Hands the whole line state to the driver; the system's error code, 0 when taken.
    unsigned long apply(const LineState &line);
    void applyOrRefuse(const LineState &line, const QString &what);
    LineState lineState() const { return {m_settings, m_rts, m_dtr, m_handshaking}; }
    void drainOutput();
    int transmitMs(qint64 bytes) const;

    QString m_programFolder;
    QString m_devicePath;
    int m_commPort = 1;
    QString m_settingsText = QStringLiteral("9600,n,8,1");
    SerialSettings m_settings;
    std::optional<bool> m_rts;
    std::optional<bool> m_dtr;
    int m_handshaking = 0;
    int m_inputMode = 0;

    void *m_handle = nullptr; // HANDLE
    State m_state = State::Closed;
    QString m_deviceName;
    int m_openedNumber = 0;
    QTimer m_wake;

    QByteArray m_buffer; // received; the ready range (comm_control.h) is its part not handed out yet
    int m_event = 0;
    QString m_pendingError;
    int m_readFailuresInRow = 0;
};

} // namespace kalvento
