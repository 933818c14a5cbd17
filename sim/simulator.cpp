#include "sim/simulator.h"

#include "sim/playout.h"
#include "sim/readings.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cmath>
#include <thread>
#include <utility>
#include <unistd.h>

namespace kalvento::sim {

namespace {

// How often a waiting simulator looks at the master: fast enough that no
// transfer notices, slow enough to cost nothing.
constexpr int kPollMs = 10;
// A short breath after the start mark, as the instrument moves on to its printout.
constexpr int kAfterStartMarkMs = 50;
// The cable transfer asks every 500 ms and empties its receive buffer when it
// sees the answer; a program that never empties it gets the data after this.
constexpr int kAnswerFlushWaitMs = 1500;
// How long --unplug-after waits for the program to read what was sent.
constexpr int kUnplugDrainMs = 2000;

std::optional<InstrumentBehaviour> bySpeed(const LineSettings &settings)
{
    switch (settings.baud) {
    case 38400:
        return behaviourFor(settings.xonXoff ? "orba-scan" : "tembo-master");
    case 1200:
        // 7 data bits do not show on a pty, the two stop bits do.
        return behaviourFor(settings.stopBits == 2 ? "fxu-st" : "luxa-radio");
    default:
        return std::nullopt;
    }
}

} // namespace

Simulator::Simulator(const SimOptions &options, std::optional<QList<QByteArray>> fileLines, PtyMaster &pty,
                     int transcriptFd, std::FILE *out, const volatile std::sig_atomic_t &stop)
    : m_options(options), m_fileLines(std::move(fileLines)), m_pty(pty), m_transcript(transcriptFd), m_out(out),
      m_stop(stop)
{
}

void Simulator::run()
{
    int served = 0;
    while (waitForOpen()) {
        m_session = m_pty.openings();
        event("opened");
        serve();
        if (m_unplugged)
            return;
        while (listen(kPollMs)) {
        }
        if (m_stop)
            return;
        takeLastBytes();
        m_pty.discardUnread();
        event("closed");
        if (m_options.sessions > 0 && ++served >= m_options.sessions)
            return;
    }
}

void Simulator::takeLastBytes()
{
    // Bytes written just before the close can reach the master a moment after it.
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    for (QByteArray rest = m_pty.read(0); !rest.isEmpty(); rest = m_pty.read(0)) {
        writeTranscript(rest);
        if (m_pty.openings() != m_session)
            m_carried += rest; // the next transfer's, or ours: it starts with them
        else
            take(rest);
    }
}

bool Simulator::waitForOpen()
{
    while (!m_stop) {
        // Also a port opened and closed again in between two looks is a transfer.
        if (m_pty.slaveOpen() || m_pty.openings() != m_session)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
    }
    return false;
}

void Simulator::serve()
{
    m_scanner.reset();
    m_requests = 0;
    m_heardT4 = false;
    take(std::exchange(m_carried, {}));

    std::optional<InstrumentBehaviour> instrument;
    if (m_options.autoMode) {
        instrument = chooseByWhatTheProgramDoes();
        if (!instrument)
            return;
        event("auto " + instrument->id.toLatin1());
    } else {
        instrument = behaviourFor(m_options.instrument);
        const bool waitsForCommand =
            instrument->start == StartKind::OnT4 || instrument->start == StartKind::OnKes10;
        if (!waitsForCommand && !listen(m_options.pauseMs))
            return;
    }
    if (!waitForCommand(*instrument))
        return;
    play(*instrument);
}

std::optional<InstrumentBehaviour> Simulator::chooseByWhatTheProgramDoes()
{
    // A command decides at once; otherwise the line speed, once the program has
    // had the pause to set it.
    const auto until = Clock::now() + std::chrono::milliseconds(m_options.pauseMs);
    bool speedJudged = false;
    for (;;) {
        if (m_heardT4)
            return behaviourFor("tembo-st");
        if (m_requests > 0)
            return behaviourFor("luxa-cable");
        if (!speedJudged && Clock::now() >= until) {
            speedJudged = true;
            const LineSettings settings = m_pty.lineSettings();
            if (auto instrument = bySpeed(settings))
                return instrument;
            if (settings.baud != 9600)
                event("auto none " + QByteArray::number(settings.baud));
        }
        if (!listen(kPollMs))
            return std::nullopt;
    }
}

bool Simulator::waitForCommand(const InstrumentBehaviour &instrument)
{
    if (instrument.start == StartKind::OnT4) {
        while (!m_heardT4) {
            if (!listen(kPollMs))
                return false;
        }
        return listen(m_options.pauseMs);
    }
    if (instrument.start == StartKind::OnKes10) {
        while (m_requests < m_options.answerAfter) {
            if (!listen(kPollMs))
                return false;
        }
        const quint64 flushes = m_pty.inputFlushes();
        if (m_pty.write(bytes::Answer, 1000) != bytes::Answer.size())
            return false;
        event("answered");
        // The program empties its receive buffer once it has seen the answer: data
        // sent before that would be lost.
        const auto until = Clock::now() + std::chrono::milliseconds(kAnswerFlushWaitMs);
        while (m_pty.inputFlushes() == flushes && Clock::now() < until) {
            if (!listen(kPollMs))
                return false;
        }
        return listen(m_options.pauseMs);
    }
    return true;
}

void Simulator::play(const InstrumentBehaviour &instrument)
{
    const QList<QByteArray> lines = m_fileLines ? *m_fileLines
                                                : generatedReadings(instrument, m_options.lines, m_options.blocks,
                                                                    m_options.style);
    const QList<Piece> pieces = playout(instrument, lines, m_options);
    const double secondsPerByte = m_options.pace ? m_pty.lineSettings().secondsPerByte() : 0.0;
    auto due = Clock::now();
    int sent = 0;
    for (const Piece &piece : pieces) {
        if (piece.kind == Piece::Line && sent == m_options.unplugAfter) {
            if (!unplug(sent))
                event("interrupted " + QByteArray::number(sent));
            return;
        }
        if (!send(piece.bytes, instrument, due, secondsPerByte)) {
            event("interrupted " + QByteArray::number(sent));
            return;
        }
        if (piece.kind == Piece::Line)
            ++sent;
        if (piece.kind == Piece::StartMark && !listen(kAfterStartMarkMs)) {
            event("interrupted 0");
            return;
        }
    }
    event("played " + QByteArray::number(sent));
    if (m_options.unplugAfter >= 0)
        unplug(sent);
}

bool Simulator::unplug(int lines)
{
    // What was sent arrives whole: the cable goes after the last byte was read.
    const auto until = Clock::now() + std::chrono::milliseconds(kUnplugDrainMs);
    while (m_pty.unread() > 0 && Clock::now() < until) {
        if (!listen(kPollMs))
            return false;
    }
    if (!listen(kPollMs))
        return false;
    m_pty.hangUp();
    m_unplugged = true;
    event("unplugged " + QByteArray::number(lines));
    return true;
}

bool Simulator::send(const QByteArray &data, const InstrumentBehaviour &instrument, Clock::time_point &due,
                     double secondsPerByte)
{
    qsizetype at = 0;
    while (at < data.size()) {
        if (!listenUntil(due))
            return false;
        if (instrument.xonXoff && m_scanner.stopped()) {
            if (!listen(kPollMs))
                return false;
            continue;
        }
        const qsizetype size = m_options.chunk > 0 ? std::min<qsizetype>(m_options.chunk, data.size() - at)
                                                   : data.size() - at;
        const qsizetype written = m_pty.write(data.mid(at, size), kPollMs);
        if (written < 0)
            return false;
        at += written;
        const auto now = Clock::now();
        if (secondsPerByte > 0)
            due = std::max(due, now - std::chrono::milliseconds(kPollMs))
                + std::chrono::microseconds(std::llround(double(written) * secondsPerByte * 1e6));
        else
            due = now;
    }
    return true;
}

bool Simulator::listenUntil(Clock::time_point until)
{
    do {
        if (m_stop || m_pty.openings() != m_session)
            return false;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - Clock::now()).count();
        const QByteArray data = m_pty.read(int(std::clamp<long long>(left, 0, kPollMs)));
        if (!data.isEmpty()) {
            writeTranscript(data);
            // The port was closed and opened again meanwhile: these bytes may open
            // the next transfer.
            if (m_pty.openings() != m_session) {
                m_carried += data;
                return false;
            }
            take(data);
        } else if (!m_pty.slaveOpen()) {
            return false;
        }
    } while (Clock::now() < until);
    return true;
}

void Simulator::writeTranscript(const QByteArray &data)
{
    if (m_transcript < 0 || m_transcriptFailed)
        return;
    qsizetype at = 0;
    while (at < data.size()) {
        const ssize_t n = ::write(m_transcript, data.constData() + at, size_t(data.size() - at));
        if (n <= 0) {
            std::fprintf(stderr, "kalvento-sim: cannot write the transcript: %s\n", std::strerror(errno));
            m_transcriptFailed = true;
            return;
        }
        at += n;
    }
}

void Simulator::take(const QByteArray &data)
{
    for (Command command : m_scanner.feed(data)) {
        event("command " + commandText(command));
        if (command == Command::T4)
            m_heardT4 = true;
        else if (command == Command::Kes10)
            ++m_requests;
    }
}

void Simulator::event(const QByteArray &line)
{
    std::fprintf(m_out, "%s\n", line.constData());
    std::fflush(m_out);
}

} // namespace kalvento::sim
