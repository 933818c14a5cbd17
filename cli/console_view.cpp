#include "cli/console_view.h"

#include "core/waits.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <memory>

namespace kalvento::cli {

namespace {
constexpr char kClearLine[] = "\r\033[K";
} // namespace

const QString ConsoleView::fxuHint = QStringLiteral(
    "FXU-ST COM-Confuguration: baudrate=1200 / data,stopbits=7,2 /  c:00 / L:00 / c.LF / .Pc ");
const QString ConsoleView::escapeHint = QStringLiteral("Nach Datentransfer Taste ESC drücken !");

ConsoleView::ConsoleView(Writer messages, bool terminal, std::function<bool()> stopRequested,
                         QString blockBase, Clock clock)
    : m_write(std::move(messages)), m_terminal(terminal), m_stopRequested(std::move(stopRequested)),
      m_blockBase(std::move(blockBase)), m_clock(std::move(clock))
{
    m_redrawWake.setSingleShot(true);
    if (!m_clock) {
        auto timer = std::make_shared<QElapsedTimer>();
        timer->start();
        m_clock = [timer] { return timer->elapsed(); };
    }
}

void ConsoleView::say(const QString &text)
{
    QByteArray out;
    if (m_statusDrawn)
        out += kClearLine;
    m_statusDrawn = false;
    out += text.toUtf8();
    out += '\n';
    m_write(out);
    if (m_terminal && m_promptVisible)
        drawStatus();
}

void ConsoleView::endStatusLine()
{
    if (!m_statusDrawn)
        return;
    m_statusDrawn = false;
    m_write(kClearLine);
}

QByteArray ConsoleView::statusText() const
{
    const qsizetype n = m_lines.size();
    const QString count = n == 1 ? QStringLiteral("1 Zeile") : QStringLiteral("%1 Zeilen").arg(n);
    return (m_prompt + QStringLiteral("  ") + count).toUtf8();
}

void ConsoleView::drawStatus()
{
    m_write(kClearLine + statusText());
    m_statusDrawn = true;
    m_countDirty = false;
    m_lastDraw = m_clock();
}

void ConsoleView::redrawIfDue()
{
    if (m_countDirty && m_statusDrawn && m_clock() - m_lastDraw >= redrawIntervalMs)
        drawStatus();
}

void ConsoleView::promptShown()
{
    if (m_terminal)
        drawStatus();
    else
        say(m_prompt);
}

void ConsoleView::clearList()
{
    m_lines.clear();
}

void ConsoleView::appendLine(QByteArrayView line)
{
    m_lines.append(line);
    // drawn when events are serviced: a line costs no clock read
    m_countDirty = m_statusDrawn;
}

void ConsoleView::setFxuHintVisible(bool visible)
{
    if (visible && !m_fxuHintVisible)
        say(fxuHint);
    m_fxuHintVisible = visible;
}

void ConsoleView::setEscapeHintVisible(bool visible)
{
    if (visible && !m_escapeHintVisible)
        say(escapeHint);
    m_escapeHintVisible = visible;
}

void ConsoleView::setPrompt(const QString &text)
{
    const bool changed = text != m_prompt;
    m_prompt = text;
    if (m_promptVisible && changed)
        promptShown();
}

void ConsoleView::setPromptVisible(bool visible)
{
    if (visible == m_promptVisible)
        return;
    m_promptVisible = visible;
    if (visible)
        promptShown();
    else
        endStatusLine();
}

void ConsoleView::serviceEvents()
{
    if (serviceEventsOnce())
        redrawIfDue();
}

bool ConsoleView::escapePressed()
{
    // the key arrives through the event loop: a press made during a delay is
    // delivered here before the poll, as in the window
    if (serviceEventsOnce())
        redrawIfDue();
    return m_stopRequested && m_stopRequested();
}

void ConsoleView::delay(double ms)
{
    kalvento::delay(ms);
}

void ConsoleView::waitForActivity(int maxMs)
{
    redrawIfDue();
    // A count not drawn yet wakes the wait once, when its redraw is due. The timer
    // runs on across waits: a line that ends a wait does not start it again.
    if (m_countDirty && m_statusDrawn && !m_redrawWake.isActive())
        m_redrawWake.start(int(qMax<qint64>(1, redrawIntervalMs - (m_clock() - m_lastDraw))));
    waitForEvents(maxMs);
    redrawIfDue();
}

std::optional<QString> ConsoleView::chooseBlockFilePath(const QString &, const QString &)
{
    if (m_blockBase.isEmpty())
        return std::nullopt;
    return m_blockBase;
}

} // namespace kalvento::cli
