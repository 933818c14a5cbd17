#pragma once
// kalvento-cli as a process for the end-to-end tests.

#include "tests/support/sim_process.h"

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

namespace kalvento::test {

class CliProcess {
public:
    CliProcess();
    ~CliProcess(); // kills it if it still runs

    // The kalvento-cli of the build: $KALVENTO_BIN_DIR, else the folder the build set.
    static QString program();

    // programPath: another copy of the program (its folder is the program's folder).
    // childSetup runs in the child before exec (e.g. to put a terminal on fd 0 and 2).
    bool start(const QStringList &arguments, const QString &workingFolder = {}, const QString &programPath = {},
               const std::function<void()> &childSetup = {});
    // Waits for the end; false when it still runs after timeoutMs.
    bool finish(int timeoutMs = 30000);
    void sendSignal(int signal);
    qint64 pid() const;
    bool isRunning() const;

    QProcess::ExitStatus exitStatus() const { return m_process.exitStatus(); }
    int exitCode() const { return m_process.exitCode(); }
    QByteArray standardOutput();
    QByteArray standardError();
    // Waits until standard error holds text (not for a terminal standard error).
    bool waitForError(const QByteArray &text, int timeoutMs = 10000);
    QString errorString() const { return m_error; }

private:
    void collect();

    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
    QString m_error;
};

// A simulated instrument and the tool transferring from its pty.
struct SimulatedTransfer {
    SimProcess sim;
    CliProcess cli;
    QString error;

    // The instrument id is the first of simArguments; the tool runs
    // `transfer ID --device SLAVE` followed by toolOptions.
    bool start(const QStringList &simArguments, const QStringList &toolOptions = {}, const QString &workingFolder = {},
               const std::function<void()> &childSetup = {});
};

// kalvento-cli stats run to its end, `input` on its standard input.
struct StatsRun {
    int exitCode = -1; // -1: it did not start, crashed or still ran after a minute
    QByteArray out;
    QByteArray err;
};
StatsRun runStats(const QStringList &arguments, const QByteArray &input = {},
                  const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

QByteArray fixture(const QString &name);
QString fixturePath(const QString &name);

} // namespace kalvento::test
