#pragma once
// Passes every operation on to a real serial control and notes when each text
// was handed to Output, so a test can see how far apart requests went out.

#include "platform/comm_control.h"

#include <QElapsedTimer>
#include <QList>

namespace kalvento::test {

class TimedComm : public CommControl {
public:
    explicit TimedComm(CommControl &inner) : m_inner(inner) { m_clock.start(); }

    struct Sent {
        qint64 atMs;
        QByteArray data;
    };
    QList<Sent> sent;
    QList<int> handshakingSeenOnInput; // flow control in force at each read that returned data

    void setCommPort(int port) override { m_inner.setCommPort(port); }
    int commPort() const override { return m_inner.commPort(); }
    bool portOpen() const override { return m_inner.portOpen(); }
    void setPortOpen(bool open) override { m_inner.setPortOpen(open); }
    void setSettings(const QString &settings) override { m_inner.setSettings(settings); }
    QString settings() const override { return m_inner.settings(); }
    void setRTSEnable(bool on) override { m_inner.setRTSEnable(on); }
    void setDTREnable(bool on) override { m_inner.setDTREnable(on); }
    void setHandshaking(int mode) override { m_inner.setHandshaking(mode); }
    int handshaking() const override { return m_inner.handshaking(); }
    void setInputMode(int mode) override { m_inner.setInputMode(mode); }
    QByteArray input() override
    {
        QByteArray got = m_inner.input();
        if (!got.isEmpty() && (handshakingSeenOnInput.isEmpty() || handshakingSeenOnInput.last() != handshaking()))
            handshakingSeenOnInput << handshaking();
        return got;
    }
    void output(const QByteArray &data) override
    {
        sent << Sent{m_clock.elapsed(), data};
        m_inner.output(data);
    }
    void setInBufferCount(int count) override { m_inner.setInBufferCount(count); }
    void setOutBufferCount(int count) override { m_inner.setOutBufferCount(count); }
    int commEvent() override { return m_inner.commEvent(); }

private:
    CommControl &m_inner;
    QElapsedTimer m_clock;
};

} // namespace kalvento::test
