#pragma once
// The ways to end a reception from outside the window: the Escape key on a
// terminal, SIGINT (Ctrl+C) and SIGTERM (on Windows: Escape on the console,
// Ctrl+C, Ctrl+Break and closing the console). They only ask; the transfer polls the
// request where it polls Escape and then closes normally. A SIGINT after a stop
// was asked for ends the process at once, without output.

#include <QObject>
#include <memory>

// What wakes the event loop: a descriptor's readiness, or a Windows event object.
#ifdef Q_OS_WIN
class QWinEventNotifier;
#else
class QSocketNotifier;
#endif

namespace kalvento::cli {

class TerminalKeys;

class StopRequests : public QObject {
    Q_OBJECT
public:
    // Installs the signal handlers (one instance at a time).
    explicit StopRequests(QObject *parent = nullptr);
    // Gives the terminal its settings back, then puts the former handlers back.
    ~StopRequests() override;

    // Watches the Escape key from now on; keys must outlive its use by consume().
    void watchKeys(TerminalKeys *keys);

    // True when a stop was asked for since the last call; the request is consumed.
    // A key press counts once the event loop has delivered it.
    bool consume();

    // True once any stop was asked for.
    static bool requested();

private:
    void takeKeys();

#ifdef Q_OS_WIN
    using Notifier = QWinEventNotifier;
#else
    using Notifier = QSocketNotifier;
#endif
    TerminalKeys *m_keys = nullptr;
    std::unique_ptr<Notifier> m_signalNotifier;
    std::unique_ptr<Notifier> m_keyNotifier;
};

} // namespace kalvento::cli
