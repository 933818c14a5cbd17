#include "port/port_dialog.h"
#include "ui_ComboPort1.h"

#include "app/message_box.h"
#include "core/file_write.h"
#include "core/number_text.h"
#include "core/uchtest.h"
#include "platform/port_resolution.h"
#include "platform/serial_port.h"
#include "port/port_file.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <cmath>
#include <limits>

namespace kalvento {

// The window of ComboPort1. Closing it unloads the dialog; hiding keeps it loaded.
class ComboPort1Window : public QDialog {
public:
    explicit ComboPort1Window(QWidget *parent) : QDialog(parent) { ui.setupUi(this); }

    Ui::ComboPort1 ui;
    std::function<void()> onClosed;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        event->accept();
        if (onClosed)
            onClosed();
        deleteLater();
    }
    // Escape acts as the close box.
    void reject() override { close(); }
};

void Interface1::fillPortDialogTexts()
{
    auto set = [this](PortDialogText which, const QString &german, const QString &english) {
        texts[static_cast<int>(which)] = {german, english};
    };
    set(PortDialogText::Frame1Caption, QStringLiteral("COM Schnittstellen:"), QStringLiteral("Com Ports:"));
    set(PortDialogText::DialogCaption, QStringLiteral("USB+Serieller Schnittstellenanschluss"),
        QStringLiteral("USB+Serial Port Connection"));
    set(PortDialogText::SelectCom1Caption, QStringLiteral("Geräte-Schnittstelle eingeben:"),
        QStringLiteral("Enter COM-Port of instrument:"));
    set(PortDialogText::FrageMessage,
        QStringLiteral("Bitte im Gerätemanager die Geräteschnittstelle auswählen. Die Geräteschnittstelle "
                       "muss kleiner COM 16 sein, diese kann im Gerätemanager geändert werden !"),
        QStringLiteral("Please select the interface port at the device manager. The COM port number must "
                       "be less than COM 16, please change this setting at the device manager !"));
    set(PortDialogText::WrongPortMessage, QStringLiteral("Falsche Schnittstelle gewählt !"),
        QStringLiteral("Selected wrong interface port !"));
    set(PortDialogText::AboveSixteenMessage,
        QStringLiteral("COM Nummer muss <= 16 sein, bitte in Gerätemanager ändern !"),
        QStringLiteral("Port number must be <= 16, please change the number in the device manager !"));
    set(PortDialogText::DeviceListHeading, QStringLiteral("Serielle Schnittstellen an diesem Rechner:"),
        QStringLiteral("Serial ports on this computer:"));
    set(PortDialogText::DeviceListEmpty, QStringLiteral("Keine serielle Schnittstelle gefunden."),
        QStringLiteral("No serial port found."));
    set(PortDialogText::DeviceNoComNumber, QStringLiteral("ohne COM-Nummer"), QStringLiteral("no COM number"));
    set(PortDialogText::DeviceMaker, QStringLiteral("Hersteller"), QStringLiteral("maker"));
}

qint16 langIndexFromText(const QString &clipboardText)
{
    const double value = roundHalfEven(leadingNumber(clipboardText));
    if (!(value >= 0) || value > std::numeric_limits<qint16>::max())
        return 0;
    return value > 1 ? 1 : static_cast<qint16>(value);
}

QString serialDeviceListText(const QList<SerialDeviceInfo> &devices, const Interface1 &interface1)
{
    QStringList lines{interface1.text(PortDialogText::DeviceListHeading), QString()};
    if (devices.isEmpty())
        lines << interface1.text(PortDialogText::DeviceListEmpty);
    for (const SerialDeviceInfo &device : devices) {
        QStringList parts{device.systemLocation};
        if (!device.description.isEmpty())
            parts << device.description;
        if (!device.manufacturer.isEmpty())
            parts << interface1.text(PortDialogText::DeviceMaker) + QLatin1Char(' ') + device.manufacturer;
        if (device.vendorId && device.productId)
            parts << QStringLiteral("USB %1:%2")
                         .arg(*device.vendorId, 4, 16, QLatin1Char('0'))
                         .arg(*device.productId, 4, 16, QLatin1Char('0'));
        const QString com = device.comNumber > 0 ? QStringLiteral("COM%1").arg(device.comNumber)
                                             : interface1.text(PortDialogText::DeviceNoComNumber);
        lines << com + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
    }
    return lines.join(QLatin1Char('\n'));
}

PortDialogController::PortDialogController(PortDialogHost &host, QWidget *mainWindow)
    : m_host(host), m_mainWindow(mainWindow) {}

PortDialogController::~PortDialogController()
{
    delete m_dialog.data();
}

QDialog *PortDialogController::dialog() const { return m_dialog.data(); }

void PortDialogController::setCommFactory(CommFactory factory) { m_commFactory = std::move(factory); }

void PortDialogController::show()
{
    m_host.closeMainPort();
    if (!m_dialog) {
        load();
        return;
    }
    m_dialog->show();
    m_dialog->raise();
    m_dialog->activateWindow();
}

void PortDialogController::load()
{
    auto *window = new ComboPort1Window(m_mainWindow);
    window->onClosed = [this] { m_dialog = nullptr; };
    m_dialog = window;
    m_portAccepted = false;
    m_comm = m_commFactory ? m_commFactory() : std::make_unique<SerialPortControl>(m_host.hostProgramFolder());
    try {
        m_comm->setSettings(QStringLiteral("38400,n,8,1"));
    } catch (const SerialError &) {
        // a closed port takes any setting; the test open needs none of them
    }
    QObject::connect(window->ui.Frage, &QPushButton::clicked, window, [this] { Frage_Click(); });
    QObject::connect(window->ui.OK1, &QPushButton::clicked, window, [this] { OK1_Click(); });

    Ui::ComboPort1 &ui = window->ui;
    for (int i = 1; i <= 16; ++i)
        ui.PortText->addItem(QString::fromLatin1(paddedNumber(i)));

    // A clipboard holding nothing but the number is the message meant for the
    // dialog and is used up; anything else the user copied stays.
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString clipboardText = clipboard->text();
    m_interface1.LangIndex = langIndexFromText(clipboardText);
    if (wholeNumber(clipboardText))
        clipboard->clear();

    m_interface1.fillPortDialogTexts();
    ui.PortText->setEditText(QString());

    if (m_mainWindow && m_mainWindow->isVisible()) {
        // beside the main window, on its screen
        const QRect main = m_mainWindow->frameGeometry();
        const QRect screen = m_mainWindow->screen()->availableGeometry();
        QPoint at(main.right() + 1, main.top());
        if (at.x() + window->width() > screen.right())
            at.setX(std::max(screen.left(), screen.right() - window->width()));
        window->move(at);
    }
    window->show();

    window->setWindowTitle(m_interface1.text(PortDialogText::DialogCaption));
    ui.Frame1->setTitle(m_interface1.text(PortDialogText::Frame1Caption));
    ui.SelectCom1->setText(m_interface1.text(PortDialogText::SelectCom1Caption));

    Oeffne_ComPort();
    serviceEventsOnce();
}

void PortDialogController::GetPortFile()
{
    const QString folder = m_host.hostProgramFolder();
    QDir::setCurrent(folder);
    m_portFilePath = portFilePath(folder);
}

void PortDialogController::Oeffne_ComPort()
{
    GetPortFile();
    QByteArray bytes;
    if (readWholeFile(m_portFilePath, bytes))
        return; // no readable file: the number and the entry stay as they are
    const auto line = lastNonEmptyLine(bytes);
    if (!line)
        return;
    m_host.shared().ComPortNr = QString::fromLatin1(*line);
    if (m_dialog)
        m_dialog->ui.PortText->setEditText(m_host.shared().ComPortNr);
}

void PortDialogController::Frage_Click()
{
    if (!m_dialog)
        return;
    showMessage(m_dialog, portDialogTitle(), m_interface1.text(PortDialogText::FrageMessage),
                QMessageBox::Information);
    showDevices();
}

void PortDialogController::OK1_Click()
{
    if (!m_dialog)
        return;
    const QString entry = m_dialog->ui.PortText->currentText();
    if (!entry.isEmpty()) {
        QString taken = entry.right(2);
        if (!wholeNumber(taken))
            taken = entry.right(1);
        m_host.shared().ComPortNr = taken;
        // a taken text that is no number tests port 0, which is refused
        const double value = wholeNumber(taken).value_or(0);
        TestComPort(static_cast<int>(std::floor(value)));
        if (m_portAccepted)
            m_host.Speichere_ComPort();
    }
    serviceEventsOnce();
    if (m_dialog)
        m_dialog->hide();
}

void PortDialogController::TestComPort(int port)
{
    m_portAccepted = false;
    if (port > 16) {
        showMessage(m_dialog, portDialogTitle(), m_interface1.text(PortDialogText::AboveSixteenMessage));
        showDevices();
        return;
    }
    if (port < 1) {
        showWrongPort(QString());
        return;
    }
    QString reason;
    try {
        m_comm->setCommPort(port);
        m_comm->setPortOpen(true);
        m_portAccepted = true;
    } catch (const SerialError &error) {
        reason = error.message();
    }
    try {
        if (m_comm->portOpen())
            m_comm->setPortOpen(false);
    } catch (const SerialError &) {
        // the port is given up either way
    }
    if (!m_portAccepted)
        showWrongPort(reason);
}

void PortDialogController::showWrongPort(const QString &reason)
{
    QString text = m_interface1.text(PortDialogText::WrongPortMessage);
    if (!reason.isEmpty())
        text += QStringLiteral("\n\n") + reason;
    showMessage(m_dialog, portDialogTitle(), text);
    if (m_dialog)
        m_dialog->hide();
}

void PortDialogController::showDevices()
{
    showMessage(m_dialog, portDialogTitle(),
                serialDeviceListText(serialDevices(m_host.hostProgramFolder()), m_interface1),
                QMessageBox::Information);
}

void PortDialogController::serviceEventsOnce()
{
    QCoreApplication::processEvents();
}

} // namespace kalvento
