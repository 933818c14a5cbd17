#pragma once
// The serial communications control every transfer talks to. One implementation
// drives a real port through QSerialPort (serial_port.h); tests use a recording
// double. Operations and meanings:
//
//   CommPort        number of the port to use, set before the port is opened
//   PortOpen        read: is the port open; write true opens it, false closes it
//   Settings        "baud,parity,data,stop", e.g. "38400,n,8,1"
//   RTSEnable/DTREnable  raise (true) or drop (false) the line
//   Handshaking     0 none, 1 XON/XOFF
//   InputMode       0 text: one character per received byte
//   Input           received characters not read before (at most one per call here),
//                   empty when nothing waits
//   Output          sends the characters of the text, whole
//   InBufferCount 0 discards unread received characters
//   OutBufferCount 0 discards characters not handed over for sending yet
//   CommEvent       most recent event: 2 characters received, 7 end-of-file character
//
// Every failure (no such port, port held elsewhere, device gone, refused setting,
// operation on a closed port) is thrown as SerialError with a German message that
// names the port and the system's reason.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <stdexcept>

namespace kalvento {

class SerialError : public std::runtime_error {
public:
    explicit SerialError(const QString &message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
};

namespace comm_event {
constexpr int Receive = 2;
constexpr int Eof = 7;
} // namespace comm_event

class CommControl {
public:
    virtual ~CommControl() = default;

    virtual void setCommPort(int port) = 0;
    virtual int commPort() const = 0;

    virtual bool portOpen() const = 0;
    virtual void setPortOpen(bool open) = 0;

    virtual void setSettings(const QString &settings) = 0;
    virtual QString settings() const = 0;

    virtual void setRTSEnable(bool on) = 0;
    virtual void setDTREnable(bool on) = 0;
    virtual void setHandshaking(int mode) = 0;
    virtual int handshaking() const = 0;
    virtual void setInputMode(int mode) = 0;

    virtual QByteArray input() = 0;
    virtual void output(const QByteArray &data) = 0;

    virtual void setInBufferCount(int count) = 0;
    virtual void setOutBufferCount(int count) = 0;

    virtual int commEvent() = 0;

    // The receive loop's fast path: received characters an implementation holds
    // ready are taken one a call, without a virtual call or an array. The same
    // characters input() would hand out next; an implementation that holds none
    // ready leaves the range empty and input()/commEvent() serve.
    bool byteWaiting() const { return m_ready != m_readyEnd; }
    char takeByte() { return *m_ready++; }
    // The same characters for a loop that takes several in one go, as many calls of
    // takeByte() would: skipReady(n) takes the first n of them.
    QByteArrayView readyBytes() const { return QByteArrayView(m_ready, m_readyEnd - m_ready); }
    void skipReady(qsizetype n) { m_ready += n; }

protected:
    void setReady(const char *begin, const char *end)
    {
        m_ready = begin;
        m_readyEnd = end;
    }
    const char *ready() const { return m_ready; }

private:
    const char *m_ready = nullptr;
    const char *m_readyEnd = nullptr;
};

} // namespace kalvento
