#pragma once
// A window without widgets for transfers over real ports: it keeps the state a
// window would show, services the thread's events once per call, and sleeps in
// waitForActivity as the window does. Escape comes from the test.

#include "instruments/transfer_view.h"

#include <QElapsedTimer>
#include <QStringList>
#include <functional>

namespace kalvento::test {

class HeadlessView : public TransferView {
public:
    HeadlessView();

    QList<QByteArray> list;
    bool listVisible = false, clipboardVisible = false, fxuVisible = false, escapeHintVisible = false;
    bool promptVisible = false, progressVisible = false, menusLocked = false;
    QString prompt;
    int progressMax = 100, progressVal = 0;
    QStringList printed, errors;
    std::optional<QString> blockFileAnswer;
    QString blockFileFilter, blockFileFolder;
    // What the window showed when the save dialog of the block files opened.
    qsizetype errorsAtBlockDialog = -1;
    bool menusLockedAtBlockDialog = false;

    // Escape: a press made by a timer or signal handler (consumed by the poll), or
    // a condition asked at every poll.
    bool escapeRequested = false;
    std::function<bool()> escapeWhen;

    // false: serviceEvents() services as the window and the command-line tool do
    // (core/waits.h serviceEventsOnce: at most once a millisecond). true: the event
    // loop runs on every call, for comparison.
    bool serviceEveryPass = false;

    // Milliseconds since the last line was appended (since construction before).
    qint64 quietMs() const { return m_sinceLine.elapsed(); }

    void setListVisible(bool visible) override { listVisible = visible; }
    void clearList() override { list.clear(); }
    void appendLine(QByteArrayView line) override;
    QList<QByteArray> listLines() const override { return list; }
    void setClipboardButtonVisible(bool visible) override { clipboardVisible = visible; }
    void setFxuHintVisible(bool visible) override { fxuVisible = visible; }
    void setEscapeHintVisible(bool visible) override { escapeHintVisible = visible; }
    void setPrompt(const QString &text) override { prompt = text; }
    void setPromptVisible(bool visible) override { promptVisible = visible; }
    void setProgressVisible(bool visible) override { progressVisible = visible; }
    void setProgressMaximum(int maximum) override { progressMax = maximum; }
    int progressMaximum() const override { return progressMax; }
    void setProgressValue(int value) override { progressVal = value; }
    int progressValue() const override { return progressVal; }
    void printOnWindow(const QString &line) override { printed << line; }
    void lockMenus() override { menusLocked = true; }
    void unlockMenus() override { menusLocked = false; }
    void serviceEvents() override;
    bool escapePressed() override;
    void delay(double ms) override;
    void waitForActivity(int maxMs) override;
    void showError(const QString &message) override { errors << message; }
    std::optional<QString> chooseBlockFilePath(const QString &filter, const QString &initialFolder) override;

private:
    QElapsedTimer m_sinceLine;
};

} // namespace kalvento::test
