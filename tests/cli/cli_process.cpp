#include "cli_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <csignal>

namespace kalvento::test {

CliProcess::CliProcess() = default;

CliProcess::~CliProcess()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString CliProcess::program()
{
    QString dir = qEnvironmentVariable("KALVENTO_BIN_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(KALVENTO_BIN_DIR);
    return QDir(dir).filePath(QStringLiteral("kalvento-cli"));
}

bool CliProcess::start(const QStringList &arguments, const QString &workingFolder, const QString &programPath,
                       const std::function<void()> &childSetup)
{
    m_process.setProgram(programPath.isEmpty() ? program() : programPath);
    m_process.setArguments(arguments);
    if (!workingFolder.isEmpty())
        m_process.setWorkingDirectory(workingFolder);
    if (childSetup)
        m_process.setChildProcessModifier(childSetup);
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        m_error = m_process.program() + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    return true;
}

void CliProcess::collect()
{
    m_out += m_process.readAllStandardOutput();
    m_err += m_process.readAllStandardError();
}

bool CliProcess::finish(int timeoutMs)
{
    const bool done = m_process.state() == QProcess::NotRunning || m_process.waitForFinished(timeoutMs);
    collect();
    return done;
}

void CliProcess::sendSignal(int signal)
{
    if (m_process.processId() > 0)
        ::kill(pid_t(m_process.processId()), signal);
}

qint64 CliProcess::pid() const
{
    return m_process.processId();
}

bool CliProcess::isRunning() const
{
    return m_process.state() != QProcess::NotRunning;
}

QByteArray CliProcess::standardOutput()
{
    collect();
    return m_out;
}

QByteArray CliProcess::standardError()
{
    collect();
    return m_err;
}

bool CliProcess::waitForError(const QByteArray &text, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!standardError().contains(text)) {
        if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
            return standardError().contains(text);
        m_process.waitForReadyRead(50);
    }
    return true;
}

bool SimulatedTransfer::start(const QStringList &simArguments, const QStringList &toolOptions,
                              const QString &workingFolder, const std::function<void()> &childSetup)
{
    if (!sim.start(simArguments)) {
        error = sim.errorString();
        return false;
    }
    const QStringList arguments =
        QStringList{"transfer", simArguments.value(0), "--device", sim.slavePath()} + toolOptions;
    if (!cli.start(arguments, workingFolder, {}, childSetup)) {
        error = cli.errorString();
        return false;
    }
    return true;
}

QString fixturePath(const QString &name)
{
    return QDir(qEnvironmentVariable("KALVENTO_SOURCE_DIR")).filePath(QStringLiteral("tests/cli/fixtures/") + name);
}

QByteArray fixture(const QString &name)
{
    QFile file(fixturePath(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("fixture %s: %s", qPrintable(file.fileName()), qPrintable(file.errorString()));
    return file.readAll();
}

StatsRun runStats(const QStringList &arguments, const QByteArray &input, const QProcessEnvironment &environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(CliProcess::program(), QStringList{QStringLiteral("stats")} + arguments);
    StatsRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(60000))
        return run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

} // namespace kalvento::test
