#pragma once
// A recording serial control and a recording window that write into one log, so a
// test sees the interleaving of port operations and window states. A script of
// steps drives them: each Escape poll starts a step, which may deliver chunks to
// the port, set its most recent event, or report Escape.

#include "core/uchtest.h"
#include "instruments/transfer.h"

#include <QByteArray>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <optional>

namespace kalvento::test {

// Bytes as the log shows them: printable ASCII as it is, <CR>, <LF>, <xx> otherwise.
QString shown(const QByteArray &bytes);

struct Step {
    bool escape = false;
    QList<QByteArray> arrive;          // chunks that reach the receive buffer
    std::optional<int> event;          // CommEvent from now on (2 when chunks arrive)
    std::optional<int> eventAfterRead; // CommEvent once the next Input was read
};

struct Script {
    QList<QByteArray> waiting;     // in the receive buffer before the transfer starts
    QList<Step> steps;             // one per Escape poll
    bool escapeWhenDrained = true; // after the last step: Escape once nothing waits
    int answerAfterRequests = 0;   // LUXA-SCAN cable: answer the k-th CmdKes10
    QList<QByteArray> answer = {"!"};
};

// Builders for script steps.
inline Step arrive(QList<QByteArray> chunks)
{
    Step s;
    s.arrive = std::move(chunks);
    return s;
}
inline Step nothing() { return Step(); }
inline Step escape()
{
    Step s;
    s.escape = true;
    return s;
}
// The port's most recent event becomes `event`, with or without characters arriving.
inline Step eventIs(int event, QList<QByteArray> chunks = {})
{
    Step s = arrive(std::move(chunks));
    s.event = event;
    return s;
}
// The characters arrive, and the event changes to `event` once the next read was made.
inline Step eventAfterRead(int event, QList<QByteArray> chunks)
{
    Step s = arrive(std::move(chunks));
    s.eventAfterRead = event;
    return s;
}
inline Script steps(QList<Step> list)
{
    Script s;
    s.steps = std::move(list);
    return s;
}

class RecordingComm : public CommControl {
public:
    explicit RecordingComm(QStringList &log) : m_log(log) {}

    // The operation (log entry prefix) that throws, and on which occurrence.
    QString failAt;
    int failOnOccurrence = 1;
    QString failMessage = QStringLiteral("COM3: Das Gerät antwortet nicht mehr (Eingabe-/Ausgabefehler).");

    // As the real serial control: a look at the port (CommEvent, Input) takes the
    // next chunk into a buffer and holds its characters ready, which the receive
    // loop takes in runs; Input hands out one of them a call. Without it every
    // Input returns one whole chunk and nothing is held ready.
    bool exposeReady = false;

    bool open = false;
    int event = 0;
    std::optional<int> eventAfterRead;
    QList<QByteArray> rx;
    QByteArray written;
    int requests = 0;
    const Script *script = nullptr;

    void deliver(const QList<QByteArray> &chunks);

    void setCommPort(int port) override;
    int commPort() const override { return m_port; }
    bool portOpen() const override;
    void setPortOpen(bool open) override;
    void setSettings(const QString &settings) override;
    QString settings() const override { return m_settings; }
    void setRTSEnable(bool on) override;
    void setDTREnable(bool on) override;
    void setHandshaking(int mode) override;
    int handshaking() const override { return m_handshaking; }
    void setInputMode(int mode) override;
    QByteArray input() override;
    void output(const QByteArray &data) override;
    void setInBufferCount(int count) override;
    void setOutBufferCount(int count) override;
    int commEvent() override;

private:
    void record(const QString &entry) const;
    void pull();
    QByteArray m_buffer; // the chunk whose characters are held ready

    QStringList &m_log;
    int m_port = 0;
    QString m_settings;
    int m_handshaking = 0;
    mutable int m_failCount = 0;
};

class RecordingView : public TransferView {
public:
    RecordingView(QStringList &log, RecordingComm &comm, const Script &script)
        : m_log(log), m_comm(comm), m_script(script) {}

    // State as the window would show it.
    QList<QByteArray> list;
    bool listVisible = false, clipboardVisible = false, fxuVisible = false, escapeHintVisible = false;
    bool promptVisible = false, progressVisible = false, menusLocked = false;
    QString prompt;
    int progressMax = 100, progressVal = 0;
    QStringList printed, errors;

    // The save dialog's answer; the initial folder is logged relative to this.
    std::optional<QString> blockFileAnswer;
    QString programFolder;
    int escapePolls = 0;
    // The window is closed during this event service (1 = the first): it throws.
    int programEndsAtService = 0;
    int services = 0;

    void setListVisible(bool visible) override;
    void clearList() override;
    void appendLine(QByteArrayView line) override;
    QList<QByteArray> listLines() const override { return list; }
    void setClipboardButtonVisible(bool visible) override;
    void setFxuHintVisible(bool visible) override;
    void setEscapeHintVisible(bool visible) override;
    void setPrompt(const QString &text) override;
    void setPromptVisible(bool visible) override;
    void setProgressVisible(bool visible) override;
    void setProgressMaximum(int maximum) override;
    int progressMaximum() const override { return progressMax; }
    void setProgressValue(int value) override;
    int progressValue() const override { return progressVal; }
    void printOnWindow(const QString &line) override;
    void lockMenus() override;
    void unlockMenus() override;
    void serviceEvents() override;
    bool escapePressed() override;
    void delay(double ms) override;
    void waitForActivity(int maxMs) override;
    void showError(const QString &message) override;
    std::optional<QString> chooseBlockFilePath(const QString &filter, const QString &initialFolder) override;

private:
    QStringList &m_log;
    RecordingComm &m_comm;
    const Script &m_script;
};

// Everything one transfer needs, wired together.
struct Bench {
    explicit Bench(Script s = {});
    QStringList log;
    Script script;
    RecordingComm comm{log};
    RecordingView view{log, comm, script};
    Uchtest shared;
    TransferContext context{comm, view, shared, QString()};
};

} // namespace kalvento::test

Q_DECLARE_METATYPE(kalvento::test::Script)
