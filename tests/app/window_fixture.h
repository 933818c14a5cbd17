#pragma once
// What the main window's tests share: a program folder of their own, a serial
// control that writes what is done to it into a log, and recorders in place of
// message boxes, file dialogs, the browser and the end of the process.

#include "ui/file_dialog.h"
#include "app/main_window.h"
#include "ui/message_box.h"
#include "platform/comm_control.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <optional>

class QAction;
class QMenu;

namespace kalvento::test {

// A program folder in a temporary directory: HTML_Help/ with the help page and the
// minimized icon, and an empty mes/. The folder's own name may hold blanks and
// letters beyond ASCII.
class ProgramFolder {
public:
    explicit ProgramFolder(const QString &name = QStringLiteral("KALVENTO"));
    bool isValid() const { return m_dir.isValid() && !m_path.isEmpty(); }
    QString path() const { return m_path; }
    QString filePath(const QString &relative) const;
    bool write(const QString &relative, const QByteArray &bytes) const;
    QByteArray read(const QString &relative) const;
    bool exists(const QString &relative) const;

private:
    QTemporaryDir m_dir;
    QString m_path;
};

// Nanoseconds on a monotonic clock, for the order in time of what was recorded.
qint64 nowNs();

// A serial control that only records: every operation appends a line to the log.
class LoggingComm : public CommControl {
public:
    explicit LoggingComm(QStringList &log) : m_log(log) {}

    qint64 closedAtNs = -1; // when the port was last closed

    void setCommPort(int port) override;
    int commPort() const override { return m_port; }
    bool portOpen() const override { return m_open; }
    void setPortOpen(bool open) override;
    void setSettings(const QString &settings) override;
    QString settings() const override { return m_settings; }
    void setRTSEnable(bool on) override;
    void setDTREnable(bool on) override;
    void setHandshaking(int mode) override;
    int handshaking() const override { return m_handshaking; }
    void setInputMode(int mode) override;
    QByteArray input() override { return {}; }
    void output(const QByteArray &data) override; // throws SerialError on a closed port
    void setInBufferCount(int count) override;
    void setOutBufferCount(int count) override;
    int commEvent() override { return 0; } // nothing ever arrives

private:
    QStringList &m_log;
    int m_port = 0;
    bool m_open = false;
    QString m_settings;
    int m_handshaking = 0;
};

// One file-dialog request as the window made it.
struct DialogRequest {
    CommonFileDialog::Mode mode;
    QString title;
    QString filter;
    QString initDir;
    bool windowVisible; // the main window was already on screen
    QString fileName;   // the name offered
};

// Installs the recorders for one test and takes them out again when it goes.
class Recorders {
public:
    Recorders();
    ~Recorders();

    QList<ShownMessage> messages;
    QList<DialogRequest> dialogs;
    QStringList opened;       // documents handed to the browser
    bool desktopOpens = true; // whether the desktop takes them
    int processEnds = 0;      // how often the process would have ended
    qint64 processEndNs = -1; // when it last would have
    QStringList *log = nullptr; // "process end" is written here as well, when set

    // The answers of the file dialog, in turn; nothing left means cancel.
    QList<std::optional<QString>> answers;
};

// A window on its own program folder with a logging serial control.
std::unique_ptr<MainWindow> makeWindow(const QString &programFolder, QStringList &commLog);

// A fresh program folder with the recorders in place; start() writes the port file
// (unless it is null), makes the window and runs its start-up. Between the two a
// test may lay out the folder and the dialog's answers.
struct WindowUnderTest {
    ProgramFolder folder;
    Recorders recorders;
    QStringList log; // the serial control's, and "process end"
    std::unique_ptr<MainWindow> window;

    explicit WindowUnderTest(const QString &folderName = QStringLiteral("KALVENTO"));
    bool start(const QByteArray &portFile = " 3\r\n");
    // Started on " 3" CR LF, shown and active (its keys work), with an empty log
    // and no Escape press noted.
    bool startActive();
    LoggingComm &comm() { return static_cast<LoggingComm &>(window->MSComm1()); }
};

// The menu bar's items and menus by name.
QAction *item(MainWindow &window, const char *name);
QMenu *menu(MainWindow &window, const char *name);

// Shows the window and makes it the active one, so its shortcut keys work.
bool showActive(MainWindow &window);

} // namespace kalvento::test
