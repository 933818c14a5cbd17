#pragma once
// The program's end of the line, in plain POSIX: opens the slave device the
// simulator printed, sets the line as a transfer would, reads and writes bytes.

#include <QByteArray>
#include <QString>

namespace kalvento::test {

class SlaveClient {
public:
    struct Line {
        int baud = 9600;
        int stopBits = 1;
        bool xonXoff = false;
    };

    SlaveClient() = default;
    ~SlaveClient() { close(); }
    SlaveClient(const SlaveClient &) = delete;
    SlaveClient &operator=(const SlaveClient &) = delete;

    // Opens raw (no echo, no CR/LF translation) with the line settings given.
    bool open(const QString &device, const Line &line);
    void close();
    bool isOpen() const { return m_fd >= 0; }
    QString errorString() const { return m_error; }

    bool write(const QByteArray &data);
    // Empties the receive queue, as a transfer's InBufferCount 0 does.
    void discardInput();
    // Everything that comes within ms milliseconds.
    QByteArray readFor(int ms);
    // Reads until count bytes came or the time ran out.
    QByteArray read(qsizetype count, int timeoutMs = 10000);
    // Waits until the other side hung up (the cable was pulled).
    bool waitForHangUp(int timeoutMs = 10000);

private:
    // Up to count bytes (all that come, for a negative count) within timeoutMs.
    QByteArray collect(qsizetype count, int timeoutMs);

    int m_fd = -1;
    QString m_error;
};

} // namespace kalvento::test
