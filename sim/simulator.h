#pragma once
// Serves one transfer after another on the pty: wait until the program opens the
// port, behave as the instrument, wait until the program closes it, again.

#include "sim/commands.h"
#include "sim/instruments.h"
#include "sim/options.h"
#include "sim/pty_master.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>

namespace kalvento::sim {

class Simulator {
public:
    using Clock = std::chrono::steady_clock;

    // Lines of --from, or none for generated readings. Events go to out, one line
    // each (see --help); stop is raised by a signal.
    Simulator(const SimOptions &options, std::optional<QList<QByteArray>> fileLines, PtyMaster &pty,
              int transcriptFd, std::FILE *out, const volatile std::sig_atomic_t &stop);

    // Returns when a stop came or the asked number of transfers was served.
    void run();

private:
    bool waitForOpen();
    void takeLastBytes();
    void serve();
    std::optional<InstrumentBehaviour> chooseByWhatTheProgramDoes();
    bool waitForCommand(const InstrumentBehaviour &instrument);
    void play(const InstrumentBehaviour &instrument);
    // The cable is pulled once the program has read what came: true when it was.
    bool unplug(int lines);
    bool send(const QByteArray &data, const InstrumentBehaviour &instrument, Clock::time_point &due,
              double secondsPerByte);

    // Takes what the program sends until the time is reached; false once the port
    // was closed or a stop came.
    bool listenUntil(Clock::time_point until);
    bool listen(int ms) { return listenUntil(Clock::now() + std::chrono::milliseconds(ms)); }
    void writeTranscript(const QByteArray &data);
    void take(const QByteArray &data);
    void event(const QByteArray &line);

    const SimOptions &m_options;
    const std::optional<QList<QByteArray>> m_fileLines;
    PtyMaster &m_pty;
    int m_transcript;
    bool m_transcriptFailed = false;
    std::FILE *m_out;
    const volatile std::sig_atomic_t &m_stop;

    quint64 m_session = 0; // the opening being served
    QByteArray m_carried;  // read after the port was opened anew
    CommandScanner m_scanner;
    int m_requests = 0;
    bool m_heardT4 = false;
    bool m_unplugged = false; // the pty is gone: nothing more to serve
};

} // namespace kalvento::sim
