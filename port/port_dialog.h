#pragma once
// ComboPort1: the port selection dialog, not modal, German or English.

#include "platform/comm_control.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QtGlobal>
#include <array>
#include <functional>
#include <memory>

class QWidget;
class QDialog;

namespace kalvento {

struct Uchtest;
struct SerialDeviceInfo;
class ComboPort1Window;

// What the port dialog needs of the main window.
class PortDialogHost {
public:
    virtual ~PortDialogHost() = default;
    virtual void closeMainPort() = 0;     // the main window's MSComm1, closed before the dialog shows
    virtual void Speichere_ComPort() = 0; // "Port.txt" and the caption, on an accepted port
    virtual Uchtest &shared() = 0;
    virtual QString hostProgramFolder() const = 0;
};

// The texts of the dialog, each in German (0) and English (1).
enum class PortDialogText {
    DialogCaption,
    Frame1Caption,
    SelectCom1Caption,
    FrageMessage,
    WrongPortMessage,
    AboveSixteenMessage,
    // the list of serial devices shown where the device manager would open
    DeviceListHeading,
    DeviceListEmpty,
    DeviceNoComNumber,
    DeviceMaker,
    DeviceAssignCaption,
    DeviceAssignButton,
    Count
};

constexpr int portDialogLanguages = 2;
using PortDialogTexts =
    std::array<std::array<QString, portDialogLanguages>, static_cast<int>(PortDialogText::Count)>;

// The title of every message box of the dialog, in both languages.
inline QString portDialogTitle() { return QStringLiteral("COM 1-16 gültig"); }

// Module Interface1: the language of the dialog and its text table.
struct Interface1 {
    qint16 LangIndex = 0; // 0 German, 1 English
    PortDialogTexts texts;

    void fillPortDialogTexts();
    QString text(PortDialogText which) const
    {
        return texts[static_cast<int>(which)][LangIndex == 1 ? 1 : 0];
    }
};

// The language number a clipboard text selects: its leading number rounded half
// to even, 1 for anything above 1, German (0) for a negative number or one
// beyond the 16-bit range.
qint16 langIndexFromText(const QString &clipboardText);

// What O.K. makes of the entry: the last two characters when they read as a
// number (blanks around it allowed), otherwise the last character; the port is
// that number rounded down, 0 when the characters are no number.
struct PortEntry {
    QString taken;
    int port = 0;
};
PortEntry portEntry(const QString &entry);

// The wording of the device list in the language of interface1: the heading, an
// empty line, then one line per device (serialDeviceLine).
QString serialDeviceListText(const QList<SerialDeviceInfo> &devices, const Interface1 &interface1);
// One device: "COM3: /dev/ttyUSB0, description, maker ..., USB vvvv:pppp".
QString serialDeviceLine(const SerialDeviceInfo &device, const Interface1 &interface1);

// The device list is a window of its own ("DeviceList"): the list "Devices", the
// COM number "ComNumber" and the button "Assign" that gives the chosen device that
// number, and "OK2" that closes it. Shown modal; tests install a driver that gets
// the shown window instead of a person, and the window closes when it returns.
using DeviceListDriver = std::function<void(QDialog &)>;
void setDeviceListDriver(DeviceListDriver driver);

class PortDialogController {
public:
    PortDialogController(PortDialogHost &host, QWidget *mainWindow);
    ~PortDialogController();

    // mnuInterface1: closes the main port, then shows the dialog (loading it on its
    // first showing and after its window was closed).
    void show();
    QDialog *dialog() const;

    // The dialog's own serial control, made anew each time the dialog loads; by
    // default a SerialPortControl on the program's folder.
    using CommFactory = std::function<std::unique_ptr<CommControl>()>;
    void setCommFactory(CommFactory factory);

    // The two buttons, as a click on them.
    void Frage_Click();
    void OK1_Click();

    const Interface1 &interface1() const { return m_interface1; }
    bool portAccepted() const { return m_portAccepted; }

private:
    void load();
    void Oeffne_ComPort();
    void GetPortFile();
    void TestComPort(int port);
    void showWrongPort(const QString &reason);
    void showDevices();
    void serviceEventsOnce();

    PortDialogHost &m_host;
    QWidget *m_mainWindow;
    QPointer<ComboPort1Window> m_dialog;
    std::unique_ptr<CommControl> m_comm; // MSComm1 of the dialog
    CommFactory m_commFactory;
    Interface1 m_interface1;
    QString m_portFilePath; // PortFilePath of the dialog
    bool m_portAccepted = false;
};

} // namespace kalvento
