#pragma once
// A pseudo-terminal pair for tests: the test plays the instrument on the master
// side, the program opens the slave device like any serial port.
//
//   kalvento::test::PtyPair pty;
//   QVERIFY2(pty.isValid(), qPrintable(pty.errorString()));
//   control.setDevicePath(pty.slavePath());          // or a ports/COMn link to it
//   QVERIFY(pty.write("12.5 um\r\n"));
//   QCOMPARE(pty.read(8), QByteArray("$kes10\n\r"));
//   pty.closeMaster();                                // the cable is pulled
//
// The slave starts in raw mode (no echo, no CR/LF translation), so bytes written
// before the program opens the port arrive unchanged. The pair keeps one slave
// descriptor of its own open until releaseSlave() or destruction: the pty then
// never hangs up merely because the program closed its side.

#include <QByteArray>
#include <QString>

#include <termios.h>

namespace kalvento::test {

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair &) = delete;
    PtyPair &operator=(const PtyPair &) = delete;

    // True when the pair was created (stays true after closeMaster()).
    bool isValid() const { return !m_slavePath.isEmpty(); }
    QString errorString() const { return m_error; }

    int masterFd() const { return m_master; }
    bool masterOpen() const { return m_master >= 0; }
    QString slavePath() const { return m_slavePath; }

    // Writes all of data to the master; false when the time ran out first (the
    // program does not read and the pty's buffer is full) or the master is closed.
    bool write(const QByteArray &data, int timeoutMs = 5000);

    // Waits until count bytes have come from the program, or the time has run out;
    // returns what came (fewer bytes on a time-out).
    QByteArray read(qsizetype count, int timeoutMs = 5000);
    // Reads until needle has come (the result ends with it) or the time has run out.
    QByteArray readUntil(const QByteArray &needle, int timeoutMs = 5000);
    // Everything the program sends within the next ms milliseconds.
    QByteArray readFor(int ms);
    // Takes what is waiting right now, without waiting.
    QByteArray readAvailable();

    // The line settings the program set on the slave, as the master sees them.
    // Linux reports the slave's termios through the master.
    bool lineSettings(termios *out) const;
    // The input speed in baud the program set (0 when unknown).
    int baudRate() const;

    // Simulates an unplug: the program's side hangs up.
    void closeMaster();
    // Closes the pair's own slave descriptor, so only the program holds the slave.
    void releaseSlave();

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    QString m_error;
};

} // namespace kalvento::test
