#pragma once
// ComboPort1: the port selection dialog, not modal, German or English.

#include <QString>

class QWidget;
class QDialog;

namespace kalvento {

struct Uchtest;

// What the port dialog needs of the main window.
class PortDialogHost {
public:
    virtual ~PortDialogHost() = default;
    virtual void closeMainPort() = 0;     // the main window's MSComm1, closed before the dialog shows
    virtual void Speichere_ComPort() = 0; // "Port.txt" and the caption, on an accepted port
    virtual Uchtest &shared() = 0;
    virtual QString hostProgramFolder() const = 0;
};

class PortDialogController {
public:
    PortDialogController(PortDialogHost &host, QWidget *mainWindow);
    ~PortDialogController();

    // mnuInterface1: closes the main port, then shows the dialog (loading it on its
    // first showing and after its window was closed).
    void show();
    QDialog *dialog() const;

private:
    PortDialogHost &m_host;
    QWidget *m_mainWindow;
    QDialog *m_dialog = nullptr;
};

} // namespace kalvento
