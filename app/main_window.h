#pragma once
// main: the program's window. It owns the data list, the status texts, the
// progress bar, the serial control MSComm1 and the file dialog Speichern2, and its
// menu bar is the only way to start a command. Every transfer, the document
// commands and the port dialog work on the window through the interfaces it offers.

#include "ui/file_dialog.h"
#include "core/uchtest.h"
#include "documents/data_list_model.h"
#include "documents/document_commands.h"
#include "instruments/transfer.h"
#include "instruments/transfer_view.h"
#include "platform/comm_control.h"
#include "port/port_dialog.h"

#include <QMainWindow>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>

class QAction;

namespace Ui {
class main;
}

namespace kalvento {

class PrintSurface;
class StatisticsWindow;

class MainWindow : public QMainWindow, public TransferView, public DocumentHost, public PortDialogHost {
    Q_OBJECT
public:
    // The program's folder holds "Port.txt", HTML_Help/ and mes/. Without a serial
    // control of its own the window drives the real ports of that folder.
    explicit MainWindow(const QString &programFolder, std::unique_ptr<CommControl> comm = nullptr,
                        QWidget *parent = nullptr);
    ~MainWindow() override;

    // Start-up: the device commands, show, SetMinimizedIcon, Lese_ComPort.
    void startUp();

    // The port file "Port.txt" in the program's folder.
    void GetPortFile();
    void Lese_ComPort();
    void Speichere_ComPort() override;
    QString portFilePath() const { return m_portFilePath; } // PortFilePath

    // Session helpers of the transfers.
    void MenueGesperrt();
    void MenueFrei();
    void delay(double ms) override;
    void auxputbyte(quint8 b); // the port must be open; a serial failure is thrown

    void OpenHelpPage();

    // The last step of every way out. By default it hands the clipboard over to the
    // desktop when the program owns it, then ends the process at once;
    // tests put a recorder here and the window stays in its ending state.
    using ProcessEnd = std::function<void()>;
    static void setProcessEnd(ProcessEnd end);
    bool isEnding() const { return m_ending; }

    CommControl &MSComm1() { return *m_comm; }
    CommonFileDialog &Speichern2() { return m_fileDialog; }
    PortDialogController &portDialog() { return *m_portDialog; }
    PrintSurface &surface() const;
    // "Auswertung" → "Statistik": made on first use, then shown again and again.
    StatisticsWindow &statistics();
    void showStatistics();

    // TransferView
    void setListVisible(bool visible) override;
    void clearList() override;
    void appendLine(QByteArrayView line) override;
    QList<QByteArray> listLines() const override;
    void setClipboardButtonVisible(bool visible) override;
    void setFxuHintVisible(bool visible) override;
    void setEscapeHintVisible(bool visible) override;
    void setPrompt(const QString &text) override;
    void setPromptVisible(bool visible) override;
    void setProgressVisible(bool visible) override;
    void setProgressMaximum(int maximum) override;
    int progressMaximum() const override;
    void setProgressValue(int value) override;
    int progressValue() const override;
    void printOnWindow(const QString &line) override;
    void lockMenus() override { MenueGesperrt(); }
    void unlockMenus() override { MenueFrei(); }
    void serviceEvents() override;
    bool escapePressed() override;
    void waitForActivity(int maxMs) override;
    void showError(const QString &message) override;
    std::optional<QString> chooseBlockFilePath(const QString &filter, const QString &initialFolder) override;

    // DocumentHost and PortDialogHost
    QWidget *hostWindow() override { return this; }
    DataListModel &dataList() override
    {
        m_list.showAppended();
        return m_list;
    }
    CommonFileDialog &fileDialog() override { return m_fileDialog; }
    Uchtest &shared() override { return m_shared; }
    QString hostProgramFolder() const override { return m_programFolder; }
    void clearListSelection() override;
    void closeMainPort() override;
    QStringList portFiles() const override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetMinimizedIcon();
    void showCaption();
    void connectMenuItem(QAction *item, std::function<void()> command);
    void runMenuCommand(QAction *item, const std::function<void()> &command);
    void runInstrument(Instrument instrument);
    void runGuarded(const std::function<void()> &command);
    void showVersion();
    void shutDown();
    void throwIfEnding() const;
    void drawProgress();
    void showListFromStart();
    void showNewRows();

    std::unique_ptr<Ui::main> ui;
    QString m_programFolder;
    QString m_portFilePath;
    Uchtest m_shared;
    DataListModel m_list;
    CommonFileDialog m_fileDialog;
    std::unique_ptr<CommControl> m_comm;
    std::unique_ptr<PortDialogController> m_portDialog;
    StatisticsWindow *m_statistics = nullptr;
    QList<QAction *> m_menuItems;
    int m_progressValue = 0;
    QTimer m_progressRedraw;
    bool m_ending = false;
    ProcessEnd m_processEnd;
};

} // namespace kalvento
