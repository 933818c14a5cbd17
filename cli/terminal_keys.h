#pragma once
// The Escape key on a terminal standard input. While a transfer runs the terminal
// gives every key at once and echoes nothing; Ctrl+C still raises SIGINT.

#include <QByteArrayView>

namespace kalvento::cli {

// True when bytes read from a terminal hold a press of the Escape key itself. The
// ESC that opens the sequence of a cursor or function key (ESC [ ..., ESC O ...)
// does not count, so an arrow key does not end a transfer.
bool holdsEscapeKey(QByteArrayView bytes);

class TerminalKeys {
public:
    // Takes over fd when it is a terminal this process may read: not one whose
    // foreground belongs to another process group (reading would stop us).
    explicit TerminalKeys(int fd);
    ~TerminalKeys(); // gives the terminal its settings back
    TerminalKeys(const TerminalKeys &) = delete;
    TerminalKeys &operator=(const TerminalKeys &) = delete;

    bool active() const { return m_active; }
    int fd() const { return m_fd; }

    enum class Read { Nothing, Escape, Closed };
    // Takes what the terminal holds right now, without waiting.
    Read read();

    // Async-signal-safe: for the handlers that stop or end the process.
    static void restoreFromSignal();
    static void reapplyFromSignal();

private:
    int m_fd = -1;
    bool m_active = false;
};

} // namespace kalvento::cli
