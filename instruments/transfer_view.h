#pragma once
// What a transfer does to its surroundings. The main window, the command-line
// tool and the tests each provide one; the transfers never touch a widget.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <optional>

namespace kalvento {

// Thrown out of serviceEvents() when the program is ending (the window was closed
// while a transfer serviced its events). Nothing of the transfer may run after it,
// so transfers never catch it.
struct ProgramEnding {};

class TransferView {
public:
    virtual ~TransferView() = default;

    // stat1, the data list
    virtual void setListVisible(bool visible) = 0;
    virtual void clearList() = 0;
    virtual void appendLine(QByteArrayView line) = 0;
    virtual QList<QByteArray> listLines() const = 0;

    // Clipboard1, FxuText1, WarnText1 (Escape hint), WarnText2 (prompt)
    virtual void setClipboardButtonVisible(bool visible) = 0;
    virtual void setFxuHintVisible(bool visible) = 0;
    virtual void setEscapeHintVisible(bool visible) = 0;
    virtual void setPrompt(const QString &text) = 0;
    virtual void setPromptVisible(bool visible) = 0;

    // Datenscroll1, the progress bar
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setProgressMaximum(int maximum) = 0;
    virtual int progressMaximum() const = 0;
    virtual void setProgressValue(int value) = 0;
    virtual int progressValue() const = 0;

    // A line printed straight onto the window's surface at the print position.
    virtual void printOnWindow(const QString &line) = 0;

    virtual void lockMenus() = 0;   // MenueGesperrt
    virtual void unlockMenus() = 0; // MenueFrei

    // Services pending events once. May throw ProgramEnding.
    virtual void serviceEvents() = 0;
    // Reports (and consumes) an Escape press since the last poll, also one made
    // during a delay(). May service events to see it, and so may throw ProgramEnding.
    virtual bool escapePressed() = 0;
    // Waits ms milliseconds without servicing any event (core/waits.h delay()).
    virtual void delay(double ms) = 0;
    // Nothing arrived in the last pass: sleep until a serial byte, a key press or a
    // window event comes, at most maxMs (negative: no limit), instead of spinning
    // (core/waits.h waitForEvents()). May service events and may throw ProgramEnding.
    virtual void waitForActivity(int maxMs) = 0;

    // A serial or file error for the user (German text).
    virtual void showError(const QString &message) = 0;

    // The save dialog of the block files: returns the chosen path, or nothing on cancel.
    virtual std::optional<QString> chooseBlockFilePath(const QString &filter, const QString &initialFolder) = 0;
};

} // namespace kalvento
