#pragma once
// kalvento-sim as a process for end-to-end tests: an instrument playing on a real
// pseudo-terminal, which the program opens like any serial port.
//
//   kalvento::test::SimProcess sim;
//   QVERIFY2(sim.start({"tembo-st", "--lines", "5", "--pause", "50"}), qPrintable(sim.errorString()));
//   control.setDevicePath(sim.slavePath());   // or start with "--link", dir + "/ports/COM1"
//   ... run the transfer ...
//   QVERIFY(sim.waitForPlayed());
//   QCOMPARE(sim.transcript(), QByteArray("T4$kesa1\n\r"));
//   QCOMPARE(sim.stop(), 0);
//
// What the simulator reports on standard output, one line each, is kept as events:
//   "opened"               the program opened the slave side
//   "auto <id>"            --auto chose this instrument ("auto none <baud>": none)
//   "command <text>"       a command came: "T4", "$kes10", "$kesa1"
//   "answered"             the cable LUXA-SCAN answered a request
//   "played <n>"           all n lines (and the extras asked for) were written
//   "interrupted <n>"      the program closed the port after n lines
//   "unplugged <n>"        --unplug-after: hung up after n lines; the simulator ends
//   "closed"               the program closed the slave side
// Without "--transcript" among the arguments, one is added in a temporary folder,
// so transcript() always works.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace kalvento::test {

class SimProcess {
public:
    SimProcess();
    ~SimProcess(); // stops the simulator if it still runs
    SimProcess(const SimProcess &) = delete;
    SimProcess &operator=(const SimProcess &) = delete;

    // The kalvento-sim of the build: $KALVENTO_BIN_DIR, else the folder the build set.
    static QString program();

    // Starts it and waits until the slave device (and the --link, if given) is ready.
    bool start(const QStringList &arguments, int timeoutMs = 10000);
    bool isRunning() const;
    qint64 processId() const;
    QString errorString() const { return m_error; }

    QString slavePath() const { return m_slavePath; }
    QString linkPath() const { return m_linkPath; }
    QString transcriptPath() const { return m_transcriptPath; }

    // Every byte the program sent so far, as the simulator wrote it down.
    QByteArray transcript() const;
    // Waits until the transcript holds needle.
    bool waitForTranscript(const QByteArray &needle, int timeoutMs = 10000);

    // The event lines so far (the slave path not included).
    QStringList events();
    // How many events begin with prefix ("played", "command $kes10", ...).
    int eventCount(const QString &prefix);
    // Waits until at least count events begin with prefix.
    bool waitForEvent(const QString &prefix, int count = 1, int timeoutMs = 10000);
    bool waitForOpened(int count = 1, int timeoutMs = 10000) { return waitForEvent("opened", count, timeoutMs); }
    bool waitForPlayed(int count = 1, int timeoutMs = 10000) { return waitForEvent("played", count, timeoutMs); }
    bool waitForClosed(int count = 1, int timeoutMs = 10000) { return waitForEvent("closed", count, timeoutMs); }

    // SIGTERM, then waits for the end; returns the exit code (-1 when it had to be
    // killed or crashed). Standard error stays readable in standardError().
    int stop(int timeoutMs = 5000);
    // Waits for an end the simulator reaches by itself (e.g. with --sessions).
    int waitForExit(int timeoutMs = 10000);
    QByteArray standardError();

private:
    void collectOutput();
    int finish(int timeoutMs, bool terminate);

    std::unique_ptr<QProcess> m_process;
    std::unique_ptr<QTemporaryDir> m_tempDir;
    QByteArray m_stdout;
    QByteArray m_stderr;
    QStringList m_lines;
    QString m_slavePath;
    QString m_linkPath;
    QString m_transcriptPath;
    QString m_error;
};

// User plus system CPU seconds a process has used so far (from /proc), -1 when
// unknown: for benchmarks of the simulator and of the programs it serves.
double processCpuSeconds(qint64 pid);

} // namespace kalvento::test
