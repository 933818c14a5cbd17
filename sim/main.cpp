// kalvento-sim: a measuring instrument on a pseudo-terminal.

#include "sim/options.h"
#include "sim/port_link.h"
#include "sim/pty_master.h"
#include "sim/readings.h"
#include "sim/simulator.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void requestStop(int)
{
    stopRequested = 1;
}

void installStopHandlers()
{
    struct sigaction action {};
    action.sa_handler = requestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    // A reader of standard output that went away must not end the simulator.
    std::signal(SIGPIPE, SIG_IGN);
}

int fail(const QString &message)
{
    std::fprintf(stderr, "kalvento-sim: %s\n", message.toLocal8Bit().constData());
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    using namespace kalvento::sim;

    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const ParsedOptions parsed = parseOptions(arguments);
    if (parsed.help) {
        std::fputs(parsed.message.toLocal8Bit().constData(), stdout);
        return 0;
    }
    if (!parsed.options)
        return fail(parsed.message + " (--help explains)");
    const SimOptions &options = *parsed.options;

    std::optional<QList<QByteArray>> lines;
    if (!options.fromFile.isEmpty()) {
        QFile file(options.fromFile);
        if (!file.open(QIODevice::ReadOnly))
            return fail("cannot read " + options.fromFile + ": " + file.errorString());
        lines = fileLines(file.readAll());
    }

    int transcript = -1;
    if (!options.transcript.isEmpty()) {
        transcript = ::open(QFile::encodeName(options.transcript).constData(),
                            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (transcript < 0)
            return fail("cannot write " + options.transcript + ": " + QString::fromLocal8Bit(std::strerror(errno)));
    }

    installStopHandlers();
    PtyMaster pty;
    QString error;
    if (!pty.open(&error))
        return fail(error);
    PortLink link;
    if (!options.link.isEmpty() && !link.create(options.link, pty.slavePath(), &error))
        return fail(error);

    std::printf("%s\n", pty.slavePath().toLocal8Bit().constData());
    std::fflush(stdout);

    Simulator simulator(options, lines, pty, transcript, stdout, stopRequested);
    simulator.run();

    if (transcript >= 0)
        ::close(transcript);
    return 0;
}
