#pragma once
// The transfers' surroundings on a console. The received lines stay in memory
// as bytes; what the window would show goes to standard error: on a terminal the
// prompt with a live count of received lines in one redrawn status line, the
// hints as lines above it; elsewhere one line per change, for logs.

#include "core/line_store.h"
#include "instruments/transfer_view.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTimer>
#include <functional>
#include <utility>

namespace kalvento::cli {

class ConsoleView : public TransferView {
public:
    using Writer = std::function<void(const QByteArray &)>;
    using Clock = std::function<qint64()>; // milliseconds, monotonic

    // The caption of the window's FXU-ST configuration label.
    static const QString fxuHint;
    static const QString escapeHint;
    // The status line is redrawn at most this often while lines arrive.
    static constexpr int redrawIntervalMs = 100;

    // messages: where standard error's text goes; terminal: whether it is one.
    // stopRequested: the Escape poll. blockBase: the answer of the block files'
    // save dialog, empty for none. clock: for tests; a monotonic clock by default.
    ConsoleView(Writer messages, bool terminal, std::function<bool()> stopRequested,
                QString blockBase = {}, Clock clock = {});

    // A line of our own (summary, error) below whatever stands there.
    void say(const QString &text);
    // Leaves the status line, if one is drawn.
    void endStatusLine();

    void setListVisible(bool) override {}
    void clearList() override;
    void appendLine(QByteArrayView line) override;
    QList<QByteArray> listLines() const override { return m_lines.toList(); }
    // The received lines as kept: one compact store, not an array per line.
    const LineStore &lines() const { return m_lines; }
    // Hands the lines over (for the document), leaving the list empty.
    LineStore takeLines() { return std::exchange(m_lines, LineStore()); }

    void setClipboardButtonVisible(bool) override {}
    void setFxuHintVisible(bool visible) override;
    void setEscapeHintVisible(bool visible) override;
    void setPrompt(const QString &text) override;
    void setPromptVisible(bool visible) override;

    void setProgressVisible(bool) override {}
    void setProgressMaximum(int maximum) override { m_progressMaximum = maximum; }
    int progressMaximum() const override { return m_progressMaximum; }
    void setProgressValue(int value) override { m_progressValue = value; }
    int progressValue() const override { return m_progressValue; }

    void printOnWindow(const QString &line) override { say(line); }

    void lockMenus() override {}
    void unlockMenus() override {}

    void serviceEvents() override;
    bool escapePressed() override;
    void delay(double ms) override;
    void waitForActivity(int maxMs) override;

    void showError(const QString &message) override { say(message); }

    std::optional<QString> chooseBlockFilePath(const QString &filter, const QString &initialFolder) override;

private:
    QByteArray statusText() const;
    void drawStatus();
    void redrawIfDue();
    void promptShown();

    Writer m_write;
    bool m_terminal;
    std::function<bool()> m_stopRequested;
    QString m_blockBase;
    Clock m_clock;

    LineStore m_lines;
    int m_progressMaximum = 100; // the window starts with 100
    int m_progressValue = 0;

    QString m_prompt;
    bool m_promptVisible = false;
    bool m_escapeHintVisible = false;
    bool m_fxuHintVisible = false;

    bool m_statusDrawn = false; // the status line stands on the terminal
    bool m_countDirty = false;  // lines came since it was drawn
    qint64 m_lastDraw = 0;
    QTimer m_redrawWake; // ends a wait when the count is due to be drawn
};

} // namespace kalvento::cli
