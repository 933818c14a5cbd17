#pragma once
// The instrument's end of a pseudo-terminal pair. The program opens the slave
// device like any serial port. inotify reports every open and close of the slave
// device, also a close and a new open within the same millisecond, so that is how
// this side tells transfers apart. It keeps a slave descriptor of its own, opened
// before the watch began: it never shows up in the count, it keeps the pty from
// hanging up between transfers, and it lets this side empty the slave's queue.

#include <QByteArray>
#include <QString>
#include <termios.h>

namespace kalvento::sim {

// The baud rate of a termios speed constant; 0 for one this program never sets.
int baudOf(speed_t speed);

// The line settings the program set on the slave, as the master sees them. A pty
// forces 8 data bits and no parity; speed, stop bits and XON/XOFF show.
struct LineSettings {
    int baud = 0;        // 0 when the speed is not one of the usual ones
    int dataBits = 8;
    int stopBits = 1;
    bool xonXoff = false; // IXON or IXOFF set
    // Time on the wire for one character: start bit, data bits, stop bits.
    double secondsPerByte() const { return baud > 0 ? double(1 + dataBits + stopBits) / baud : 0.0; }
};

class PtyMaster {
public:
    PtyMaster() = default;
    ~PtyMaster();
    PtyMaster(const PtyMaster &) = delete;
    PtyMaster &operator=(const PtyMaster &) = delete;

    // Opens the pair, slave raw (no echo, no CR/LF translation), master non-blocking
    // in packet mode, and the watch on the slave device.
    bool open(QString *error);
    QString slavePath() const { return m_slavePath; }

    // True while the program holds the slave side open.
    bool slaveOpen();
    // Counts the times the slave went from closed to open: a transfer that closed
    // the port and opened it again at once shows as a new number.
    quint64 openings();

    // Waits up to timeoutMs for bytes from the program; returns what came (empty on
    // a time-out).
    QByteArray read(int timeoutMs);
    // How often the program emptied its receive buffer (the master runs in packet
    // mode, which reports each such flush).
    quint64 inputFlushes() const { return m_inputFlushes; }

    // Writes as much of data as the pty takes within timeoutMs; returns how many
    // bytes went, -1 on an error.
    qsizetype write(const QByteArray &data, int timeoutMs);

    LineSettings lineSettings() const;

    // Throws away what was written but not read before the program closed the port,
    // so that the next transfer does not start with it.
    void discardUnread();

    // Bytes written that the program has not read yet.
    int unread() const;
    // Closes the master side (and this side's own slave descriptor): the program's
    // port sees a hang-up, as when the cable is pulled. Nothing works afterwards.
    void hangUp();

private:
    void takeWatchEvents();

    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    int m_watch = -1;        // inotify on the slave device
    int m_holders = 0;       // opens less closes seen
    quint64 m_openings = 0;
    quint64 m_inputFlushes = 0;
};

} // namespace kalvento::sim
