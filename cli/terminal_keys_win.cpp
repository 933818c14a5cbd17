// The Escape key on a Windows console: while a transfer runs the console hands
// over every key at once and echoes nothing; Ctrl+C still reaches the control
// handler (stop_requests_win.cpp).
#include "cli/terminal_keys.h"

#include <atomic>
#include <io.h>
#include <windows.h>

namespace kalvento::cli {

namespace {
// One console per process; the control handler reaches it through these.
HANDLE g_console = nullptr;
DWORD g_saved = 0;
DWORD g_raw = 0;
std::atomic<bool> g_applied{false};
} // namespace

TerminalKeys::TerminalKeys(int fd)
{
    if (g_applied.load())
        return;
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD saved = 0;
    if (console == INVALID_HANDLE_VALUE || !GetConsoleMode(console, &saved))
        return; // not a console: a file or a pipe
    const DWORD raw = (saved & ~DWORD(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT)) | ENABLE_PROCESSED_INPUT;
    g_console = console;
    g_saved = saved;
    g_raw = raw;
    g_applied.store(true); // before the change, so a handler in between undoes it
    if (!SetConsoleMode(console, raw)) {
        g_applied.store(false);
        g_console = nullptr;
        return;
    }
    m_fd = fd;
    m_active = true;
}

TerminalKeys::~TerminalKeys()
{
    if (!m_active)
        return;
    restoreFromSignal();
    g_console = nullptr;
}

TerminalKeys::Read TerminalKeys::read()
{
    if (!m_active)
        return Read::Nothing;
    bool escape = false;
    for (;;) {
        DWORD waiting = 0;
        if (!GetNumberOfConsoleInputEvents(g_console, &waiting))
            return escape ? Read::Escape : Read::Closed;
        if (waiting == 0)
            break;
        INPUT_RECORD records[32];
        DWORD got = 0;
        if (!ReadConsoleInputW(g_console, records, DWORD(std::size(records)), &got) || got == 0)
            return escape ? Read::Escape : Read::Closed;
        for (DWORD i = 0; i < got; ++i) {
            const INPUT_RECORD &record = records[i];
            if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown
                && record.Event.KeyEvent.wVirtualKeyCode == VK_ESCAPE)
                escape = true;
        }
    }
    return escape ? Read::Escape : Read::Nothing;
}

void TerminalKeys::restoreFromSignal()
{
    if (g_applied.exchange(false) && g_console)
        SetConsoleMode(g_console, g_saved);
}

void TerminalKeys::reapplyFromSignal()
{
    if (g_console && !g_applied.exchange(true))
        SetConsoleMode(g_console, g_raw);
}

} // namespace kalvento::cli
