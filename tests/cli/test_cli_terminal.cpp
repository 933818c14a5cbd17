// kalvento-cli on a terminal: standard input and standard error on a real
// pseudo-terminal, as when a technician runs it in a console window. The Escape
// key ends the reception, the status line counts the lines, and the terminal gets
// its settings back on every way out.

#include "cli_process.h"
#include "tests/support/pty_pair.h"
#include "tests/support/sim_process.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <csignal>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

using namespace kalvento::test;

namespace {
const QByteArray kRunning = QByteArrayLiteral("Daten-Transfer vom Ger\xc3\xa4t l\xc3\xa4uft!");
const QByteArray kStart = QByteArrayLiteral("Daten-Transfer vom Ger\xc3\xa4t starten!");

// The terminal a person types into: lines edited, keys echoed, Ctrl+C a signal.
bool makeCooked(const QString &slavePath)
{
    const int fd = ::open(slavePath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (fd < 0)
        return false;
    termios t{};
    bool ok = tcgetattr(fd, &t) == 0;
    t.c_lflag |= ICANON | ECHO | ISIG;
    t.c_oflag |= OPOST | ONLCR;
    ok = ok && tcsetattr(fd, TCSANOW, &t) == 0;
    ::close(fd);
    return ok;
}

// The state letter of /proc/<pid>/stat: 'T' once the process has stopped.
char processState(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return '?';
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')'); // the command name may hold spaces
    return close >= 0 && close + 2 < line.size() ? line.at(close + 2) : '?';
}

tcflag_t localFlags(const PtyPair &pty)
{
    termios t{};
    return pty.lineSettings(&t) ? t.c_lflag : 0;
}

// The tool's standard input and standard error on the terminal, in a process
// group of its own as a shell starts every job. In the test's own group the
// kernel would discard Ctrl+Z whenever that group is orphaned (the suite run
// from a shell that has gone away).
std::function<void()> onTerminal(const QString &slavePath)
{
    const QByteArray path = slavePath.toLocal8Bit();
    return [path] {
        ::setpgid(0, 0);
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
        if (fd < 0)
            _exit(127);
        ::dup2(fd, STDIN_FILENO);
        ::dup2(fd, STDERR_FILENO);
        if (fd > STDERR_FILENO)
            ::close(fd);
    };
}

struct Terminal {
    PtyPair pty;
    QByteArray seen; // what the tool wrote to the terminal so far

    bool waitFor(const QByteArray &text, int timeoutMs = 10000)
    {
        if (seen.contains(text))
            return true;
        seen += pty.readUntil(text, timeoutMs);
        return seen.contains(text);
    }
};
} // namespace

class TestCliTerminal : public QObject {
    Q_OBJECT

private slots:
    void escapeKeyEndsReception();
    void liveCountOfReceivedLines();
    void secondSigintGivesTheTerminalBack();
    void suspendGivesTheTerminalBackUntilContinued();
};

void TestCliTerminal::escapeKeyEndsReception()
{
    Terminal term;
    QVERIFY2(term.pty.isValid(), qPrintable(term.pty.errorString()));
    QVERIFY(makeCooked(term.pty.slavePath()));
    SimulatedTransfer r;
    QVERIFY2(r.start({"tembo-st", "--pause", "60000"}, {}, {}, onTerminal(term.pty.slavePath())), qPrintable(r.error));

    QVERIFY(term.waitFor(kRunning));
    const tcflag_t during = localFlags(term.pty);
    QCOMPARE(during & (ICANON | ECHO), tcflag_t(0)); // every key at once, nothing echoed
    QCOMPARE(during & ISIG, tcflag_t(ISIG));         // Ctrl+C still a signal

    QVERIFY(term.pty.write("\x1b[A")); // an arrow key is no Escape
    QVERIFY(term.pty.write("q"));
    QTest::qWait(300);
    QVERIFY(r.cli.isRunning());

    QVERIFY(term.pty.write("\x1b"));
    QVERIFY(r.cli.finish(10000));
    QCOMPARE(r.cli.exitStatus(), QProcess::NormalExit);
    QCOMPARE(r.cli.exitCode(), 4); // nothing came
    QCOMPARE(r.cli.standardOutput(), QByteArray());
    QVERIFY(r.sim.waitForClosed());
    QCOMPARE(r.sim.transcript(), QByteArray("T4$kesa1\n\r"));
    QCOMPARE(localFlags(term.pty) & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
    QVERIFY(term.waitFor("Keine Daten empfangen.\r\n"));
}

void TestCliTerminal::liveCountOfReceivedLines()
{
    Terminal term;
    QVERIFY(makeCooked(term.pty.slavePath()));
    SimulatedTransfer r;
    // at the line speed the transfer set, so the lines take most of a second
    QVERIFY2(r.start({"tembo-st", "--lines", "40", "--pace", "--end", "--pause", "300"}, {}, {},
                     onTerminal(term.pty.slavePath())),
             qPrintable(r.error));
    QVERIFY(r.cli.finish(30000));
    QCOMPARE(r.cli.exitCode(), 0);
    QVERIFY(term.waitFor("41 Zeilen empfangen.\r\n"));

    // one status line, redrawn in place: each drawing wipes the line first
    const QRegularExpression draw(QStringLiteral("\\r\\x1b\\[K%1  (\\d+) Zeilen?").arg(QString::fromUtf8(kRunning)));
    QList<int> counts;
    for (auto it = draw.globalMatch(QString::fromUtf8(term.seen)); it.hasNext();)
        counts << it.next().captured(1).toInt();
    QVERIFY2(!counts.isEmpty(), term.seen.constData());
    QVERIFY2(std::any_of(counts.begin(), counts.end(), [](int n) { return n > 0 && n < 41; }),
             "no count while the lines came");
    QVERIFY(std::is_sorted(counts.begin(), counts.end()));
    QVERIFY2(counts.size() < 20, "the count is redrawn for nearly every line");
    // the status line is wiped, never ended: no count scrolls up the terminal
    QVERIFY(!QString::fromUtf8(term.seen).contains(QRegularExpression("\\d+ Zeilen?\\r?\\n")));
}

void TestCliTerminal::secondSigintGivesTheTerminalBack()
{
    Terminal term;
    QVERIFY(makeCooked(term.pty.slavePath()));
    SimulatedTransfer r;
    QVERIFY2(r.start({"luxa-cable", "--answer-after", "1000"}, {}, {}, onTerminal(term.pty.slavePath())),
             qPrintable(r.error));
    QVERIFY(r.sim.waitForEvent("command $kes10", 2));
    QCOMPARE(localFlags(term.pty) & (ICANON | ECHO), tcflag_t(0));
    r.cli.sendSignal(SIGINT);
    QTest::qWait(50);
    r.cli.sendSignal(SIGINT);
    QVERIFY(r.cli.finish(5000));

    QCOMPARE(r.cli.exitStatus(), QProcess::CrashExit);
    QCOMPARE(r.cli.standardOutput(), QByteArray());
    QCOMPARE(localFlags(term.pty) & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
}

void TestCliTerminal::suspendGivesTheTerminalBackUntilContinued()
{
    Terminal term;
    QVERIFY(makeCooked(term.pty.slavePath()));
    SimulatedTransfer r;
    QVERIFY2(r.start({"tembo-fn", "--pause", "60000"}, {}, {}, onTerminal(term.pty.slavePath())), qPrintable(r.error));
    QVERIFY(term.waitFor(kStart));
    QCOMPARE(localFlags(term.pty) & (ICANON | ECHO), tcflag_t(0));

    r.cli.sendSignal(SIGTSTP); // Ctrl+Z: the shell gets its terminal as it was
    QTRY_COMPARE_WITH_TIMEOUT(localFlags(term.pty) & (ICANON | ECHO), tcflag_t(ICANON | ECHO), 5000);
    // as a shell does, continue it only once it has stopped: the terminal is given
    // back just before the stop, and a SIGCONT in between would be spent for nothing
    QTRY_COMPARE_WITH_TIMEOUT(processState(r.cli.pid()), 'T', 5000);
    r.cli.sendSignal(SIGCONT); // fg: the transfer takes the keys again
    QTRY_COMPARE_WITH_TIMEOUT(localFlags(term.pty) & (ICANON | ECHO), tcflag_t(0), 5000);

    QVERIFY(term.pty.write("\x1b"));
    QVERIFY(r.cli.finish(10000));
    QCOMPARE(r.cli.exitCode(), 4);
    QCOMPARE(r.cli.standardOutput(), QByteArray());
    QCOMPARE(localFlags(term.pty) & (ICANON | ECHO), tcflag_t(ICANON | ECHO));
}

QTEST_GUILESS_MAIN(TestCliTerminal)
#include "test_cli_terminal.moc"
