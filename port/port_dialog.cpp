#include "port/port_dialog.h"
#include "ui_ComboPort1.h"

#include "ui/message_box.h"
#include "core/file_write.h"
#include "core/number_text.h"
#include "core/uchtest.h"
#include "platform/device_manager.h"
#include "platform/port_resolution.h"
#include "platform/serial_control.h"
#include "port/port_file.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>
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
    set(PortDialogText::DeviceAssignCaption, QStringLiteral("Gewähltem Gerät die Nummer geben:"),
        QStringLiteral("Give the chosen device the number:"));
    set(PortDialogText::DeviceAssignButton, QStringLiteral("Zuweisen"), QStringLiteral("Assign"));
}

qint16 langIndexFromText(const QString &clipboardText)
{
    const double value = roundHalfEven(leadingNumber(clipboardText));
    if (!(value >= 0) || value > std::numeric_limits<qint16>::max())
        return 0;
    return value > 1 ? 1 : static_cast<qint16>(value);
}

PortEntry portEntry(const QString &entry)
{
    PortEntry result;
    result.taken = entry.right(2);
    std::optional<double> value = wholeNumber(result.taken);
    if (!value) {
        result.taken = entry.right(1);
        value = wholeNumber(result.taken);
    }
    // two characters at most: the number lies between -9 and 99
    result.port = static_cast<int>(std::floor(value.value_or(0)));
    return result;
}

QString serialDeviceLine(const SerialDeviceInfo &device, const Interface1 &interface1)
{
    QStringList parts{device.systemLocation};
    if (!device.description.isEmpty())
        parts << device.description;
    if (!device.manufacturer.isEmpty())
        parts << interface1.text(PortDialogText::DeviceMaker) + QLatin1Char(' ') + device.manufacturer;
    if (device.vendorId && device.productId)
        parts << QStringLiteral("USB %1:%2")
                     .arg(*device.vendorId, 4, 16, QLatin1Char('0'))
                     .arg(*device.productId, 4, 16, QLatin1Char('0'));
    QList<int> numbers = device.comNumbers;
    if (numbers.isEmpty() && device.comNumber > 0)
        numbers << device.comNumber;
    QStringList com;
    for (int n : std::as_const(numbers))
        com << QStringLiteral("COM%1").arg(n);
    const QString reached = com.isEmpty() ? interface1.text(PortDialogText::DeviceNoComNumber)
                                          : com.join(QStringLiteral(", "));
    return reached + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

QString serialDeviceListText(const QList<SerialDeviceInfo> &devices, const Interface1 &interface1)
{
    QStringList lines{interface1.text(PortDialogText::DeviceListHeading), QString()};
    if (devices.isEmpty())
        lines << interface1.text(PortDialogText::DeviceListEmpty);
    for (const SerialDeviceInfo &device : devices)
        lines << serialDeviceLine(device, interface1);
    return lines.join(QLatin1Char('\n'));
}

namespace {

DeviceListDriver &deviceListDriver()
{
    static DeviceListDriver driver;
    return driver;
}

// The device list of "?": each device with the COM numbers reaching it now, and
// the number the user gives the chosen one.
class DeviceListWindow : public QDialog {
public:
    DeviceListWindow(QWidget *parent, const Interface1 &interface1, QString programFolder,
                     std::function<void(int)> assigned)
        : QDialog(parent), m_interface1(interface1), m_programFolder(std::move(programFolder)),
          m_assigned(std::move(assigned))
    {
        setObjectName(QStringLiteral("DeviceList"));
        setWindowTitle(portDialogTitle());
        auto *heading = new QLabel(interface1.text(PortDialogText::DeviceListHeading), this);
        heading->setObjectName(QStringLiteral("DeviceListHeading"));
        m_list = new QListWidget(this);
        m_list->setObjectName(QStringLiteral("Devices"));
        m_list->setMinimumSize(560, 150);
        auto *caption = new QLabel(interface1.text(PortDialogText::DeviceAssignCaption), this);
        m_number = new QComboBox(this);
        m_number->setObjectName(QStringLiteral("ComNumber"));
        for (int n = firstAssignableComNumber; n <= lastAssignableComNumber; ++n)
            m_number->addItem(QStringLiteral("COM%1").arg(n), n);
        caption->setBuddy(m_number);
        m_assign = new QPushButton(interface1.text(PortDialogText::DeviceAssignButton), this);
        m_assign->setObjectName(QStringLiteral("Assign"));
        m_assign->setAutoDefault(false);
        auto *ok = new QPushButton(QStringLiteral("O.K."), this);
        ok->setObjectName(QStringLiteral("OK2"));
        ok->setDefault(true);

        auto *row = new QHBoxLayout;
        row->addWidget(caption);
        row->addWidget(m_number);
        row->addWidget(m_assign);
        row->addStretch(1);
        row->addWidget(ok);
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(heading);
        layout->addWidget(m_list, 1);
        layout->addLayout(row);

        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(m_assign, &QPushButton::clicked, this, [this] { assign(); });
        connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) { chosen(row); });
        fill(QString());
    }

private:
    void fill(const QString &select)
    {
        m_devices = serialDevices(m_programFolder);
        m_list->clear();
        if (m_devices.isEmpty()) {
            auto *none = new QListWidgetItem(m_interface1.text(PortDialogText::DeviceListEmpty), m_list);
            none->setFlags(Qt::NoItemFlags);
        }
        int current = m_devices.isEmpty() ? -1 : 0;
        for (qsizetype i = 0; i < m_devices.size(); ++i) {
            m_list->addItem(serialDeviceLine(m_devices[i], m_interface1));
            if (m_devices[i].systemLocation == select)
                current = int(i);
        }
        m_assign->setEnabled(current >= 0);
        m_number->setEnabled(current >= 0);
        if (current >= 0)
            m_list->setCurrentRow(current);
    }

    // The number offered: the device's own when it has one in range, else the
    // lowest that reaches no device yet.
    void chosen(int row)
    {
        if (row < 0 || row >= m_devices.size())
            return;
        for (int n : std::as_const(m_devices[row].comNumbers))
            if (n >= firstAssignableComNumber && n <= lastAssignableComNumber) {
                m_number->setCurrentIndex(n - firstAssignableComNumber);
                return;
            }
        QSet<int> taken;
        for (const SerialDeviceInfo &device : std::as_const(m_devices))
            for (int n : device.comNumbers)
                taken.insert(n);
        for (int n = firstAssignableComNumber; n <= lastAssignableComNumber; ++n)
            if (!taken.contains(n)) {
                m_number->setCurrentIndex(n - firstAssignableComNumber);
                return;
            }
    }

    void assign()
    {
        const int row = m_list->currentRow();
        if (row < 0 || row >= m_devices.size())
            return;
        const QString device = m_devices[row].systemLocation;
        const int number = m_number->currentData().toInt();
        if (const auto reason = assignComNumber(number, device, m_programFolder)) {
            showMessage(this, portDialogTitle(), *reason);
            return;
        }
        fill(device);
        if (m_assigned)
            m_assigned(number);
    }

    const Interface1 &m_interface1;
    QString m_programFolder;
    std::function<void(int)> m_assigned;
    QList<SerialDeviceInfo> m_devices;
    QListWidget *m_list = nullptr;
    QComboBox *m_number = nullptr;
    QPushButton *m_assign = nullptr;
};

} // namespace

void setDeviceListDriver(DeviceListDriver driver) { deviceListDriver() = std::move(driver); }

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

    // A clipboard holding nothing but the number (a copied line may end in CR LF)
    // is the message meant for the dialog and is used up; anything else the user
    // copied stays.
    QClipboard *clipboard = QGuiApplication::clipboard();
    const QString clipboardText = clipboard->text();
    m_interface1.LangIndex = langIndexFromText(clipboardText);
    QString number = clipboardText;
    while (number.endsWith(QLatin1Char('\r')) || number.endsWith(QLatin1Char('\n')))
        number.chop(1);
    if (wholeNumber(number))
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
    m_portFilePath = portFileToRead(folder);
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
        const PortEntry taken = portEntry(entry);
        // a taken text that is no number tests port 0, which is refused
        TestComPort(taken.port);
        // Only an accepted number becomes the port: caption, "Port.txt" and the
        // next transfer keep naming the same one.
        if (m_portAccepted) {
            m_host.shared().ComPortNr = taken.taken;
            m_host.Speichere_ComPort();
        }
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
    // Where the system has a device manager, its numbers are changed there.
    if (!deviceListDriver() && openDeviceManager())
        return;
    // A number just given is offered in the entry; O.K. still tests and keeps it.
    DeviceListWindow window(m_dialog, m_interface1, m_host.hostProgramFolder(), [this](int number) {
        if (m_dialog)
            m_dialog->ui.PortText->setEditText(QString::fromLatin1(paddedNumber(number)));
    });
    if (const DeviceListDriver &driver = deviceListDriver()) {
        window.show();
        driver(window);
        window.close();
        return;
    }
    window.exec();
}

void PortDialogController::serviceEventsOnce()
{
    QCoreApplication::processEvents();
}

} // namespace kalvento
