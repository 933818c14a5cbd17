#include "cli/stop_requests.h"

#include "cli/terminal_keys.h"

#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kalvento::cli {

namespace {
std::atomic<bool> g_pending{false};   // asked for, not yet seen by a poll
std::atomic<bool> g_requested{false}; // asked for at least once
int g_wakeRead = -1;
int g_wakeWrite = -1;
bool g_stderrIsTerminal = false;

constexpr int kHandled[] = {SIGINT, SIGTERM, SIGQUIT, SIGTSTP};
struct sigaction g_former[std::size(kHandled)];

void dieBy(int signal)
{
    TerminalKeys::restoreFromSignal();
    if (g_stderrIsTerminal)
        (void)!write(STDERR_FILENO, "\n", 1); // leave the status line
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    sigemptyset(&fallback.sa_mask);
    sigaction(signal, &fallback, nullptr);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, signal);
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(signal);
    _exit(128 + signal);
}

void onSignal(int signal)
{
    const int savedErrno = errno;
    switch (signal) {
    case SIGINT:
        if (g_requested.load())
            dieBy(SIGINT);
        [[fallthrough]];
    case SIGTERM:
        g_requested.store(true);
        g_pending.store(true);
        if (g_wakeWrite >= 0)
            (void)!write(g_wakeWrite, "s", 1);
        break;
    case SIGQUIT:
        dieBy(SIGQUIT);
        break;
    case SIGTSTP: {
        // hand the terminal back while stopped, take it again on continuing
        TerminalKeys::restoreFromSignal();
        struct sigaction stop {}, own {};
        stop.sa_handler = SIG_DFL;
        sigemptyset(&stop.sa_mask);
        sigaction(SIGTSTP, &stop, &own);
        sigset_t unblock;
        sigemptyset(&unblock);
        sigaddset(&unblock, SIGTSTP);
        sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
        raise(SIGTSTP);
        sigaction(SIGTSTP, &own, nullptr);
        TerminalKeys::reapplyFromSignal();
        break;
    }
    }
    errno = savedErrno;
}
} // namespace

StopRequests::StopRequests(QObject *parent)
    : QObject(parent)
{
    g_pending.store(false);
    g_requested.store(false);
    g_stderrIsTerminal = isatty(STDERR_FILENO);

    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        g_wakeRead = fds[0];
        g_wakeWrite = fds[1];
        // only wakes the event loop; the flag itself is read by the poll
        m_signalNotifier = std::make_unique<QSocketNotifier>(g_wakeRead, QSocketNotifier::Read);
        connect(m_signalNotifier.get(), &QSocketNotifier::activated, this, [] {
            char drain[32];
            while (::read(g_wakeRead, drain, sizeof drain) > 0) {
            }
        });
    }

    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kHandled); ++i)
        sigaction(kHandled[i], &action, &g_former[i]);
}

void StopRequests::watchKeys(TerminalKeys *keys)
{
    m_keys = keys;
    m_keyNotifier.reset();
    if (m_keys && m_keys->active()) {
        m_keyNotifier = std::make_unique<QSocketNotifier>(m_keys->fd(), QSocketNotifier::Read);
        connect(m_keyNotifier.get(), &QSocketNotifier::activated, this, [this] { takeKeys(); });
    }
}

StopRequests::~StopRequests()
{
    // a signal under the former handlers must not find the terminal in our settings
    TerminalKeys::restoreFromSignal();
    for (std::size_t i = 0; i < std::size(kHandled); ++i)
        sigaction(kHandled[i], &g_former[i], nullptr);
    m_keyNotifier.reset();
    m_signalNotifier.reset();
    if (g_wakeRead >= 0) {
        ::close(g_wakeRead);
        ::close(g_wakeWrite);
        g_wakeRead = g_wakeWrite = -1;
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
    // Reads the flag only: the terminal's keys come through the event loop (the
    // notifier on standard input), so a receive pass makes no system call here.
    return g_pending.load(std::memory_order_relaxed) && g_pending.exchange(false);
}

bool StopRequests::requested()
{
    return g_requested.load();
}

} // namespace kalvento::cli
