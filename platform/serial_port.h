#pragma once
// The serial control on a real port (QSerialPort): what the transfers, the port
// dialog and the command-line tool open.
//
// Data flow without an event loop: input() and commEvent() take what the device
// has (non-blocking) whenever their buffer is empty, so a receive loop that never
// runs events still gets every byte. QSerialPort's read notifier stays on as well,
// so a thread idling in processEvents(WaitForMoreEvents) wakes when a byte comes.
//
// Decisions beyond the operations' meanings (comm_control.h):
// - input() returns one character per call: the receiver's lines come out exact.
// - Text is 8-bit: one character per byte, every value 0..255 as it came.
// - End-of-file recognition is off: commEvent() is 0 until characters arrive and
//   2 from then on (it never reports 7 by itself); byte 26 is data.
// - output() returns once every byte is handed to the system (bounded wait), so
//   OutBufferCount 0 never cuts a command short.
// - The port is opened exclusively. A device that vanishes while open (unplugged,
//   pty master closed) closes the control: the first operation that finds it
//   throws SerialError once, after the characters received before; later reads
//   return nothing.
// - On a pseudo-terminal, 7 data bits and the RTS/DTR lines cannot be set; there
//   only those are accepted without error. What was asked is recorded anyway.

#include "platform/comm_control.h"
#include "platform/serial_settings.h"

#include <QSerialPort>

#include <chrono>
#include <optional>

namespace kalvento {

class SerialPortControl : public CommControl {
public:
    explicit SerialPortControl(QString programFolder);
    ~SerialPortControl() override;
    SerialPortControl(const SerialPortControl &) = delete;
    SerialPortControl &operator=(const SerialPortControl &) = delete;

    void setCommPort(int port) override;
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

    // Opens this device instead of resolving CommPort; empty resolves again.
    void setDevicePath(const QString &path);
    QString devicePath() const { return m_devicePath; }

    // The device of the open port (links resolved), or of the last one opened.
    QString deviceName() const { return m_deviceName; }
    bool isPseudoTerminal() const { return m_pseudoTerminal; }

    // What was last set: a value the device refused (thrown) is not kept, one a pty
    // cannot carry (7 data bits, RTS, DTR) is.
    std::optional<bool> rtsEnable() const { return m_rts; }
    std::optional<bool> dtrEnable() const { return m_dtr; }
    int inputMode() const { return m_inputMode; }

    // How messages name the port: "COM3 (/dev/ttyUSB2)", or the device alone.
    QString portLabel() const;

private:
    enum class State { Closed, Open, Vanished };

    void open();
    void close();
    void requireOpen() const;
    void throwPendingError();
    bool hasBuffered() const { return byteWaiting(); }
    void setBuffer(QByteArray bytes);
    void pull();
    bool hungUp() const;
    void onPortError(QSerialPort::SerialPortError error);
    void vanish(const QString &reason);
    void applySettings(const SerialSettings &settings, const QString &text);
    void applyLine(bool rts, bool on);
    void applyHandshaking(int mode);
    void drainOutput();
    int transmitMs(qint64 bytes) const;
    [[noreturn]] void refuse(const QString &what);

    QString m_programFolder;
    QString m_devicePath;
    int m_commPort = 1;
    QString m_settingsText = QStringLiteral("9600,n,8,1");
    SerialSettings m_settings;
    std::optional<bool> m_rts;
    std::optional<bool> m_dtr;
    int m_handshaking = 0;
    int m_inputMode = 0;

    QSerialPort m_port;
    State m_state = State::Closed;
    QString m_deviceName;
    int m_openedNumber = 0;
    bool m_pseudoTerminal = false;

    QByteArray m_buffer; // received; the ready range (comm_control.h) is its part not handed out yet
    int m_event = 0;
    QString m_pendingError;
    bool m_inPortCall = false;
    std::optional<QString> m_errorSeen; // a hang-up QSerialPort signalled during one of our calls
    bool m_vanishQueued = false;
    int m_readErrorsInRow = 0;
    std::chrono::steady_clock::time_point m_lastEmptyLook; // the device had nothing to read then
};

} // namespace kalvento
