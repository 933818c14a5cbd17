// Stop requests on Windows: Ctrl+C and Ctrl+Break from the console's control
// handler, Escape from the console's input. A second Ctrl+C after a stop was asked
// for ends the process at once, as the system does by default. When the console
// window closes (or the user logs off) the transfer is asked to stop and gets a
// few seconds to hand over what it received before the system ends the process.
#include "cli/stop_requests.h"

#include "cli/terminal_keys.h"

#include <QWinEventNotifier>
#include <atomic>
#include <io.h>
#include <windows.h>

namespace kalvento::cli {

namespace {
std::atomic<bool> g_pending{false};   // asked for, not yet seen by a poll
std::atomic<bool> g_requested{false}; // asked for at least once
HANDLE g_wake = nullptr;              // set by the handler: wakes the event loop
HANDLE g_finished = nullptr;          // set when the requests are no longer watched

// The system ends the process this long after a close event at the latest.
constexpr DWORD CloseGraceMs = 4500;

void ask()
{
    g_requested.store(true);
    g_pending.store(true);
    if (g_wake)
        SetEvent(g_wake);
}

BOOL WINAPI onControl(DWORD type)
{
    switch (type) {
    case CTRL_C_EVENT:
        if (g_requested.load()) {
            TerminalKeys::restoreFromSignal();
            return FALSE; // the system's own handler ends the process
        }
        ask();
        return TRUE;
    case CTRL_BREAK_EVENT:
        ask();
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The process ends when this returns: wait for the transfer to finish.
        ask();
        if (g_finished)
            WaitForSingleObject(g_finished, CloseGraceMs);
        TerminalKeys::restoreFromSignal();
        return TRUE;
    default:
        return FALSE;
    }
}
} // namespace

StopRequests::StopRequests(QObject *parent)
    : QObject(parent)
{
    g_pending.store(false);
    g_requested.store(false);
    g_wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    g_finished = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (g_wake) {
        // only wakes the event loop; the flag itself is read by the poll
        m_signalNotifier = std::make_unique<QWinEventNotifier>(g_wake);
        connect(m_signalNotifier.get(), &QWinEventNotifier::activated, this, [] { ResetEvent(g_wake); });
    }
    SetConsoleCtrlHandler(onControl, TRUE);
}

void StopRequests::watchKeys(TerminalKeys *keys)
{
    m_keys = keys;
    m_keyNotifier.reset();
    if (m_keys && m_keys->active()) {
        // A console's input handle is signalled while input records wait.
        m_keyNotifier = std::make_unique<QWinEventNotifier>(reinterpret_cast<HANDLE>(_get_osfhandle(m_keys->fd())));
        connect(m_keyNotifier.get(), &QWinEventNotifier::activated, this, [this] { takeKeys(); });
    }
}

StopRequests::~StopRequests()
{
    TerminalKeys::restoreFromSignal();
    SetConsoleCtrlHandler(onControl, FALSE);
    if (g_finished)
        SetEvent(g_finished); // a close event waiting in the handler may end the process now
    m_keyNotifier.reset();
    m_signalNotifier.reset();
    if (g_wake) {
        CloseHandle(g_wake);
        g_wake = nullptr;
    }
}

void StopRequests::takeKeys()
{
    if (!m_keys || !m_keyNotifier || !m_keyNotifier->isEnabled())
        return;
    switch (m_keys->read()) {
    case TerminalKeys::Read::Escape:
        g_requested.store(true);
        g_pending.store(true);
        break;
    case TerminalKeys::Read::Closed:
        m_keyNotifier->setEnabled(false); // else it fires without end
        break;
    case TerminalKeys::Read::Nothing:
        break;
    }
}

bool StopRequests::consume()
{
    return g_pending.load(std::memory_order_relaxed) && g_pending.exchange(false);
}

bool StopRequests::requested()
{
    return g_requested.load();
}

} // namespace kalvento::cli
