#include "port/port_dialog.h"
#include "app/message_box.h"

#include <QDialog>

namespace kalvento {

PortDialogController::PortDialogController(PortDialogHost &host, QWidget *mainWindow)
    : m_host(host), m_mainWindow(mainWindow) {}

PortDialogController::~PortDialogController() = default;

void PortDialogController::show()
{
    m_host.closeMainPort();
    showMessage(m_mainWindow, QStringLiteral("KALVENTO"),
                QStringLiteral("Diese Funktion ist noch nicht verfügbar."), QMessageBox::Information);
}

QDialog *PortDialogController::dialog() const { return m_dialog; }

} // namespace kalvento
