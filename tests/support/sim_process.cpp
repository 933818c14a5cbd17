#include "tests/support/sim_process.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace kalvento::test {

namespace {

// The value of "--name VALUE" or "--name=VALUE" among the arguments.
QString optionValue(const QStringList &arguments, const QString &name)
{
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == name && i + 1 < arguments.size())
            return arguments[i + 1];
        if (arguments[i].startsWith(name + '='))
            return arguments[i].mid(name.size() + 1);
    }
    return {};
}

} // namespace

SimProcess::SimProcess() = default;

SimProcess::~SimProcess()
{
    if (isRunning())
        stop();
}

QString SimProcess::program()
{
    QString dir = qEnvironmentVariable("KALVENTO_BIN_DIR");
    if (dir.isEmpty())
        dir = QStringLiteral(KALVENTO_BIN_DIR);
    return QDir(dir).filePath("kalvento-sim");
}

bool SimProcess::start(const QStringList &arguments, int timeoutMs)
{
    if (isRunning()) {
        m_error = "kalvento-sim already runs";
        return false;
    }
    m_stdout.clear();
    m_stderr.clear();
    m_lines.clear();
    m_slavePath.clear();
    m_error.clear();

    QStringList args = arguments;
    m_linkPath = optionValue(args, "--link");
    m_transcriptPath = optionValue(args, "--transcript");
    if (m_transcriptPath.isEmpty()) {
        m_tempDir = std::make_unique<QTemporaryDir>();
        if (!m_tempDir->isValid()) {
            m_error = "no temporary folder for the transcript: " + m_tempDir->errorString();
            return false;
        }
        m_transcriptPath = m_tempDir->filePath("transcript.bin");
        args << "--transcript" << m_transcriptPath;
    }

    m_process = std::make_unique<QProcess>();
    m_process->setProgram(program());
    m_process->setArguments(args);
    // A test that crashes must not leave its instrument playing forever.
    const pid_t parent = ::getpid();
    m_process->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (::getppid() != parent)
            ::_exit(1);
    });
    m_process->start();
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = program() + ": " + m_process->errorString();
        return false;
    }

    const bool ready = QTest::qWaitFor([&] {
        collectOutput();
        if (m_process->state() != QProcess::Running)
            return true;
        if (m_slavePath.isEmpty())
            return false;
        return m_linkPath.isEmpty() || QFileInfo(m_linkPath).isSymLink();
    }, timeoutMs);
    collectOutput();
    if (m_process->state() != QProcess::Running) {
        m_error = "kalvento-sim ended at start: " + QString::fromLocal8Bit(standardError()).trimmed();
        return false;
    }
    if (!ready) {
        m_error = "kalvento-sim did not report its pseudo-terminal in time";
        return false;
    }
    return true;
}

bool SimProcess::isRunning() const
{
    return m_process && m_process->state() != QProcess::NotRunning;
}

qint64 SimProcess::processId() const
{
    return m_process ? m_process->processId() : 0;
}

void SimProcess::collectOutput()
{
    if (!m_process)
        return;
    // Take what waits in the pipes now, also when no event loop ran meanwhile: an
    // event is reported before the bytes it stands for go out.
    while (m_process->state() == QProcess::Running && m_process->waitForReadyRead(0)) {
    }
    m_stdout += m_process->readAllStandardOutput();
    m_stderr += m_process->readAllStandardError();
    qsizetype newline;
    while ((newline = m_stdout.indexOf('\n')) >= 0) {
        const QString line = QString::fromLocal8Bit(m_stdout.left(newline)).trimmed();
        m_stdout.remove(0, newline + 1);
        if (m_slavePath.isEmpty())
            m_slavePath = line;
        else
            m_lines << line;
    }
}

QByteArray SimProcess::transcript() const
{
    QFile file(m_transcriptPath);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

bool SimProcess::waitForTranscript(const QByteArray &needle, int timeoutMs)
{
    return QTest::qWaitFor([&] { return transcript().contains(needle); }, timeoutMs);
}

QStringList SimProcess::events()
{
    collectOutput();
    return m_lines;
}

int SimProcess::eventCount(const QString &prefix)
{
    collectOutput();
    int count = 0;
    for (const QString &line : std::as_const(m_lines)) {
        if (line.startsWith(prefix))
            ++count;
    }
    return count;
}

bool SimProcess::waitForEvent(const QString &prefix, int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return eventCount(prefix) >= count; }, timeoutMs);
}

int SimProcess::finish(int timeoutMs, bool terminate)
{
    if (!m_process)
        return -1;
    if (m_process->state() != QProcess::NotRunning) {
        if (terminate)
            m_process->terminate();
        if (!m_process->waitForFinished(timeoutMs)) {
            m_process->kill();
            m_process->waitForFinished(timeoutMs);
            collectOutput();
            return -1;
        }
    }
    collectOutput();
    if (m_process->exitStatus() != QProcess::NormalExit)
        return -1;
    return m_process->exitCode();
}

int SimProcess::stop(int timeoutMs)
{
    return finish(timeoutMs, true);
}

int SimProcess::waitForExit(int timeoutMs)
{
    return finish(timeoutMs, false);
}

QByteArray SimProcess::standardError()
{
    collectOutput();
    return m_stderr;
}

double processCpuSeconds(qint64 pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // After the name in parentheses: field 3 on; utime and stime are fields 14 and 15.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return (fields.value(11).toDouble() + fields.value(12).toDouble()) / double(::sysconf(_SC_CLK_TCK));
}

} // namespace kalvento::test
