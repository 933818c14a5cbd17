#include "recording_doubles.h"

namespace kalvento::test {

namespace {
QString yesNo(bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); }
} // namespace

QString shown(const QByteArray &bytes)
{
    QString out;
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '\r')
            out += QStringLiteral("<CR>");
        else if (u == '\n')
            out += QStringLiteral("<LF>");
        else if (u >= 32 && u < 127)
            out += QLatin1Char(c);
        else
            out += QStringLiteral("<%1>").arg(u, 2, 16, QLatin1Char('0'));
    }
    return out;
}

// ---- the serial control ----

void RecordingComm::record(const QString &entry) const
{
    m_log << entry;
    if (!failAt.isEmpty() && entry.startsWith(failAt) && ++m_failCount == failOnOccurrence) {
        m_log << QStringLiteral("  throws");
        throw SerialError(failMessage);
    }
}

void RecordingComm::deliver(const QList<QByteArray> &chunks)
{
    rx += chunks;
    if (!chunks.isEmpty())
        event = comm_event::Receive;
}

void RecordingComm::setCommPort(int port)
{
    record(QStringLiteral("CommPort = %1").arg(port));
    m_port = port;
}

bool RecordingComm::portOpen() const
{
    record(QStringLiteral("PortOpen? ") + yesNo(open));
    return open;
}

void RecordingComm::setPortOpen(bool on)
{
    record(QStringLiteral("PortOpen = ") + yesNo(on));
    open = on;
}

void RecordingComm::setSettings(const QString &settings)
{
    record(QStringLiteral("Settings = ") + settings);
    m_settings = settings;
}

void RecordingComm::setRTSEnable(bool on) { record(QStringLiteral("RTSEnable = ") + yesNo(on)); }
void RecordingComm::setDTREnable(bool on) { record(QStringLiteral("DTREnable = ") + yesNo(on)); }

void RecordingComm::setHandshaking(int mode)
{
    record(QStringLiteral("Handshaking = %1").arg(mode));
    m_handshaking = mode;
}

void RecordingComm::setInputMode(int mode) { record(QStringLiteral("InputMode = %1").arg(mode)); }

void RecordingComm::pull()
{
    m_buffer = rx.isEmpty() ? QByteArray() : rx.takeFirst();
    setReady(m_buffer.constBegin(), m_buffer.constEnd());
}

QByteArray RecordingComm::input()
{
    QByteArray chunk;
    if (exposeReady) {
        if (!byteWaiting())
            pull();
        if (byteWaiting())
            chunk = QByteArray(1, takeByte());
    } else {
        chunk = rx.isEmpty() ? QByteArray() : rx.takeFirst();
    }
    record(QStringLiteral("Input? '%1'").arg(shown(chunk)));
    if (eventAfterRead) {
        event = *eventAfterRead;
        eventAfterRead.reset();
    }
    return chunk;
}

void RecordingComm::output(const QByteArray &data)
{
    record(QStringLiteral("Output '%1'").arg(shown(data)));
    written += data;
    if (script && script->answerAfterRequests > 0 && data == Uchtest::deviceCommand("$kes10")
        && ++requests == script->answerAfterRequests)
        deliver(script->answer);
}

void RecordingComm::setInBufferCount(int count)
{
    record(QStringLiteral("InBufferCount = %1").arg(count));
    if (count == 0) {
        rx.clear();
        m_buffer.clear();
        setReady(nullptr, nullptr);
    }
}

void RecordingComm::setOutBufferCount(int count) { record(QStringLiteral("OutBufferCount = %1").arg(count)); }

int RecordingComm::commEvent()
{
    // Characters held ready, or a look that finds some, are reported as received.
    if (exposeReady && !byteWaiting() && !rx.isEmpty()) {
        pull();
        if (eventAfterRead) {
            event = *eventAfterRead;
            eventAfterRead.reset();
        }
    }
    const int reported = exposeReady && byteWaiting() ? comm_event::Receive : event;
    record(QStringLiteral("CommEvent? %1").arg(reported));
    return reported;
}

// ---- the window ----

void RecordingView::setListVisible(bool visible)
{
    m_log << QStringLiteral("stat1.Visible = ") + yesNo(visible);
    listVisible = visible;
}

void RecordingView::clearList()
{
    m_log << QStringLiteral("stat1.Clear");
    list.clear();
}

void RecordingView::appendLine(QByteArrayView line)
{
    m_log << QStringLiteral("stat1.AddItem '%1'").arg(shown(line.toByteArray()));
    list << line.toByteArray();
}

void RecordingView::setClipboardButtonVisible(bool visible)
{
    m_log << QStringLiteral("Clipboard1.Visible = ") + yesNo(visible);
    clipboardVisible = visible;
}

void RecordingView::setFxuHintVisible(bool visible)
{
    m_log << QStringLiteral("FxuText1.Visible = ") + yesNo(visible);
    fxuVisible = visible;
}

void RecordingView::setEscapeHintVisible(bool visible)
{
    m_log << QStringLiteral("WarnText1.Visible = ") + yesNo(visible);
    escapeHintVisible = visible;
}

void RecordingView::setPrompt(const QString &text)
{
    m_log << QStringLiteral("WarnText2.Text = ") + text;
    prompt = text;
}

void RecordingView::setPromptVisible(bool visible)
{
    m_log << QStringLiteral("WarnText2.Visible = ") + yesNo(visible);
    promptVisible = visible;
}

void RecordingView::setProgressVisible(bool visible)
{
    m_log << QStringLiteral("Datenscroll1.Visible = ") + yesNo(visible);
    progressVisible = visible;
}

void RecordingView::setProgressMaximum(int maximum)
{
    m_log << QStringLiteral("Datenscroll1.Max = %1").arg(maximum);
    progressMax = maximum;
}

void RecordingView::setProgressValue(int value)
{
    m_log << QStringLiteral("Datenscroll1.Value = %1").arg(value);
    progressVal = value;
}

void RecordingView::printOnWindow(const QString &line)
{
    m_log << QStringLiteral("Print '%1'").arg(line);
    printed << line;
}

void RecordingView::lockMenus()
{
    m_log << QStringLiteral("MenueGesperrt");
    menusLocked = true;
}

void RecordingView::unlockMenus()
{
    m_log << QStringLiteral("MenueFrei");
    menusLocked = false;
}

void RecordingView::serviceEvents()
{
    m_log << QStringLiteral("DoEvents");
    if (++services == programEndsAtService) {
        m_log << QStringLiteral("  program ends");
        throw ProgramEnding{};
    }
}

bool RecordingView::escapePressed()
{
    bool escape = false;
    if (escapePolls < m_script.steps.size()) {
        const Step &step = m_script.steps.at(escapePolls);
        m_comm.deliver(step.arrive);
        if (step.event)
            m_comm.event = *step.event;
        if (step.eventAfterRead)
            m_comm.eventAfterRead = step.eventAfterRead;
        escape = step.escape;
    } else {
        escape = m_script.escapeWhenDrained && m_comm.rx.isEmpty() && !m_comm.byteWaiting();
    }
    ++escapePolls;
    m_log << QStringLiteral("Escape? ") + (escape ? QStringLiteral("yes") : QStringLiteral("no"));
    return escape;
}

void RecordingView::delay(double ms) { m_log << QStringLiteral("delay %1").arg(ms); }

void RecordingView::waitForActivity(int maxMs) { m_log << QStringLiteral("waitForActivity %1").arg(maxMs); }

void RecordingView::showError(const QString &message)
{
    m_log << QStringLiteral("MsgBox ") + message;
    errors << message;
}

std::optional<QString> RecordingView::chooseBlockFilePath(const QString &filter, const QString &initialFolder)
{
    QString folder = initialFolder;
    if (!programFolder.isEmpty() && folder.startsWith(programFolder))
        folder = QStringLiteral("<program>") + folder.mid(programFolder.size());
    m_log << QStringLiteral("Speichern2 '%1' '%2' -> %3")
                 .arg(filter, folder, blockFileAnswer ? QStringLiteral("chosen") : QStringLiteral("cancel"));
    return blockFileAnswer;
}

Bench::Bench(Script s) : script(std::move(s))
{
    comm.script = &script;
    comm.deliver(script.waiting);
    shared.ComPortNr = QStringLiteral("3");
    shared.CmdKes10 = Uchtest::deviceCommand("$kes10");
    shared.CmdKesa1 = Uchtest::deviceCommand("$kesa1");
    context.programFolder = QStringLiteral("/opt/kalvento");
    view.programFolder = context.programFolder;
}

} // namespace kalvento::test
